-- Double Commander's button for the titles of a disc: one click identifies the disc of the
-- active panel's folder, takes its titles from the MusicBrainz web service, and from the CDDB
-- service for a disc MusicBrainz has no release for when CDAFIELDS_CONTACT holds an e-mail
-- address (or from a saved document beside its tracks), writes them into the CD player
-- database the cdafields plugin
-- reads, and reads the panel again, so that the plugin's columns show them. What happened is
-- said in a message box; when several releases match, the user picks one from a list.
--
-- The button (fill_titles_button.txt) runs this script through cm_ExecuteScript with one
-- argument, the folder (%"0%Ds: unquoted, since a parameter line is one argument). The script
-- asks cdainfo for everything, through the lines of `cdainfo --disc --fill --tsv`; it finds
-- cdainfo in the folder above its own (the package), in ../../../bin (make install), or on
-- PATH. Linux and other systems with a POSIX shell.
--
-- The file manager runs the script in its main thread and does not respond until it ends, so
-- one click asks the services once, each request within kTimeoutSeconds, and cdainfo gives up
-- the whole lookup after four times that: about 20 seconds at most. The first run keeps the
-- answer the titles came from in a temporary file (--save-answer); a second run, after the
-- user picked a release or agreed to a replacement, reads it from there (--from). The CDDB
-- service's answer is the one entry taken: after the user picked one of several entries, the
-- CDDB service alone is asked again for it.
--
-- A saved document: the folder's one file named *.json or *.xmcd (in any letter case), a
-- MusicBrainz web-service document or an xmcd entry, which is taken instead of the service.

local folder = ...

local kListTitle = "cdafields: several releases"
local kQuestionTitle = "cdafields: replace the titles?"
local kWrittenTitle = "cdafields: titles written"
local kNothingTitle = "cdafields: nothing written"

-- Dialogs.MessageBox's buttons, icons and answers.
local MB_OK = 0x0000
local MB_YESNO = 0x0004
local MB_ICONINFORMATION = 0x0040
local MB_ICONWARNING = 0x0030
local MB_ICONQUESTION = 0x0020
local MB_ICONERROR = 0x0010
local MB_DEFBUTTON2 = 0x0100
local mrYes = 0x0006

local kDirectoryAttribute = 0x10

-- The temporary file of the service's answer, once there is one.
local kept = nil

-- Each request to the service; cdainfo bounds the whole lookup by four times it.
local kTimeoutSeconds = "5"

-- `text` as one argument of a shell's command line, whatever it holds: in single quotes,
-- inside which every byte stands for itself, each single quote of it written as '\'' (close,
-- a quoted quote, open again). The only way a name reaches the shell.
local function Quoted(text)
    local inside = string.gsub(text, "'", "'\\''")
    return "'" .. inside .. "'"
end

-- The text a field of cdainfo's lines stands for: "\\" is a backslash, "\xHH" the byte HH.
-- One pass from the left, so that an escaped backslash is never read as the start of a code.
local function Decoded(field)
    local text = string.gsub(field, "\\([\\x])(%x?%x?)", function(kind, hex)
        if kind == "\\" then
            return "\\" .. hex
        elseif #hex == 2 then
            return string.char(tonumber(hex, 16))
        end
        return nil -- no code cdainfo writes: left as it stands
    end)
    return text
end

-- The fields of a line of TAB-separated fields, decoded.
local function Fields(line)
    local fields = {}
    for field in string.gmatch(line .. "\t", "([^\t]*)\t") do
        table.insert(fields, Decoded(field))
    end
    return fields
end

-- The lines of the file at `path`, which is removed.
local function TakeLines(path)
    local lines = {}
    local file = io.open(path, "r")
    if file then
        for line in file:lines() do
            table.insert(lines, line)
        end
        file:close()
    end
    os.remove(path)
    return lines
end

-- Runs `command` (the program and its arguments) and answers what cdainfo printed: its
-- releases and its outcome (nil when it printed none) from standard output, and what it said
-- on standard error, which is read apart, so that no line of it is taken for one of the
-- outcome.
local function Run(command)
    local words = {}
    for i, argument in ipairs(command) do
        words[i] = Quoted(argument)
    end
    local result = { releases = {}, said = {} }
    local said = os.tmpname()
    local pipe = io.popen(table.concat(words, " ") .. " 2>" .. Quoted(said), "r")
    if not pipe then
        os.remove(said)
        table.insert(result.said, "cannot start " .. command[1])
        return result
    end
    local others = {}
    for line in pipe:lines() do
        local fields = Fields(line)
        if fields[1] == "release" and #fields >= 8 then
            table.insert(result.releases, {
                mbid = fields[2], title = fields[3], artist = fields[4], date = fields[5],
                country = fields[6], medium = fields[7], tracks = fields[8],
                source = fields[9] or "",
            })
        elseif fields[1] == "outcome" and #fields == 4 then
            result.outcome = { status = tonumber(fields[2]), word = fields[3], detail = fields[4] }
        else
            table.insert(others, line)
        end
    end
    pipe:close()
    result.said = TakeLines(said)
    for _, line in ipairs(others) do
        table.insert(result.said, line)
    end
    return result
end

-- The cdainfo of the package or the installation this script belongs to, else the first on
-- PATH; nil when there is none.
local function FindCdainfo()
    local places = {}
    local here = string.match(debug.getinfo(1, "S").source, "^@(.*)/[^/]*$")
    if here then
        table.insert(places, here .. "/../cdainfo")
        table.insert(places, here .. "/../../../bin/cdainfo")
    end
    for dir in string.gmatch(os.getenv("PATH") or "", "[^:]+") do
        table.insert(places, dir .. "/cdainfo")
    end
    for _, place in ipairs(places) do
        if SysUtils.FileExists(place) then
            return place
        end
    end
    return nil
end

-- The names of the folder's files named *.json or *.xmcd, in name order.
local function SavedDocuments(where)
    local names = {}
    local handle, found = SysUtils.FindFirst(where .. "/*")
    if handle == nil then
        return names
    end
    repeat
        local lower = string.lower(found.Name)
        local isFolder = math.floor(found.Attr / kDirectoryAttribute) % 2 == 1
        if not isFolder and (string.match(lower, "%.json$") or string.match(lower, "%.xmcd$")) then
            table.insert(names, found.Name)
        end
        local more
        more, found = SysUtils.FindNext(handle)
    until more == nil
    SysUtils.FindClose(handle)
    table.sort(names)
    return names
end

local function OrUnknown(text)
    return text ~= "" and text or "unknown"
end

-- A release as the messages show it, on two lines; a CDDB entry is named by its category
-- and disc ID.
local function ReleaseText(release)
    local medium, media = string.match(release.medium, "^(%d+)/(%d+)$")
    return string.format("\"%s\" by %s\n%s, %s, medium %s of %s, %s tracks, %s %s",
        release.title, release.artist, OrUnknown(release.date), OrUnknown(release.country),
        medium or "?", media or "?", release.tracks,
        release.source == "cddb" and "CDDB entry" or "MBID", OrUnknown(release.mbid))
end

-- Where the titles of `release` came from, for the messages; `asked` when it does not say.
local function SourceName(release, asked)
    if release and release.source == "cddb" then
        return "the CDDB service"
    elseif release and release.source == "musicbrainz" then
        return "the MusicBrainz web service"
    end
    return asked
end

-- Whether `text` is an e-mail address, which the CDDB service asks of every client.
local function IsEmailAddress(text)
    return text ~= nil and string.match(text, "^[^@%s]+@[^@%s]+$") ~= nil
end

-- `text` as a label shows it: a label takes "&" for the mark of its shortcut key.
local function LabelText(text)
    local doubled = string.gsub(text, "&", "&&")
    return doubled
end

-- The release the user picks from the list; nil when the list is cancelled. The list is
-- narrow: its lines are short, numbered like the releases in full in the message above it.
local function PickRelease(releases)
    local described, items = {}, {}
    for n, release in ipairs(releases) do
        described[n] = n .. ". " .. ReleaseText(release)
        items[n] = string.format("%d. %s, %s: %s", n, OrUnknown(release.date),
            OrUnknown(release.country), release.title)
    end
    local picked = Dialogs.InputListBox(kListTitle, LabelText("Several releases match the " ..
        "disc in " .. folder .. ":\n\n" .. table.concat(described, "\n\n") ..
        "\n\nWhich one's titles go into the database?"), items, items[1])
    for n, item in ipairs(items) do
        if item == picked then
            return releases[n]
        end
    end
    return nil
end

local function Tell(title, text, icon)
    Dialogs.MessageBox(text, title, MB_OK + icon)
end

-- What cdainfo did, in a message box; the panel read again when the database changed.
local function Report(result, source)
    local outcome = result.outcome
    if outcome == nil then
        Tell(kNothingTitle, "cdainfo ended without saying what it did:\n" ..
            table.concat(result.said, "\n"), MB_ICONERROR)
        return
    end
    local word, detail = outcome.word, outcome.detail
    if word == "added" or word == "replaced" then
        DC.ExecuteCommand("cm_Refresh")
        Tell(kWrittenTitle, "The titles of " .. ReleaseText(result.releases[1]) .. "\n\nfrom " ..
            SourceName(result.releases[1], source) .. ", written into " .. detail ..
            " (section " .. word .. ").", MB_ICONINFORMATION)
    elseif word == "none" then
        Tell(kNothingTitle, "No release from " .. source .. " matches the disc in " .. folder ..
            ":\n" .. detail, MB_ICONWARNING)
    elseif word == "unidentified" then
        Tell(kNothingTitle, "No disc identified in " .. folder .. ":\n" .. detail,
            MB_ICONWARNING)
    else
        Tell(kNothingTitle, "Nothing was written for the disc in " .. folder .. ":\n" .. detail,
            MB_ICONERROR)
    end
end

local function Main()
    if folder == nil or folder == "" then
        Tell(kNothingTitle, "The button gives no folder: its parameters must be this script " ..
            "and %\"0%Ds.", MB_ICONERROR)
        return
    end
    local cdainfo = FindCdainfo()
    if cdainfo == nil then
        Tell(kNothingTitle, "cdainfo is neither in the folder above this script's nor on PATH.",
            MB_ICONERROR)
        return
    end
    local command = { cdainfo, "--disc", "--fill", "--tsv" }
    local source = "the MusicBrainz web service"
    -- The titles' arguments of the first run, of the runs after it, and of a run for one of
    -- the CDDB service's entries.
    local first, again, entry
    local documents = SavedDocuments(folder)
    if #documents > 1 then
        Tell(kNothingTitle, "The folder holds several saved documents (" ..
            table.concat(documents, ", ") .. "); keep the one with the disc's titles.",
            MB_ICONWARNING)
        return
    elseif #documents == 1 then
        source = documents[1]
        first = { "--from", folder .. "/" .. documents[1] }
        again = first
    else
        kept = os.tmpname()
        first = { "--musicbrainz", "--timeout", kTimeoutSeconds, "--save-answer", kept }
        again = { "--from", kept }
        if IsEmailAddress(os.getenv("CDAFIELDS_CONTACT")) then
            source = "the MusicBrainz web service or the CDDB service"
            table.insert(first, 2, "--cddb")
            entry = { "--cddb", "--timeout", kTimeoutSeconds, "--save-answer", kept }
        end
    end
    local function RunOn(titles, more)
        local full = {}
        for _, list in ipairs({ command, titles, more }) do
            for _, argument in ipairs(list) do
                table.insert(full, argument)
            end
        end
        table.insert(full, "--")
        table.insert(full, folder)
        return Run(full)
    end

    -- A run on the kept answer reads a file, whose release is the one the service gave: it
    -- keeps that one's source and ID (an entry as saved holds no category).
    local found = nil
    local function RunAgain(more)
        local result = RunOn(again, more)
        local release = result.releases[1]
        if kept and found and release and release.source == "file" then
            release.source = found.source
            release.mbid = release.mbid ~= "" and release.mbid or found.mbid
        end
        return result
    end

    local result = RunOn(first, {})
    found = result.releases[1]
    local chosen = {}
    if result.outcome and result.outcome.word == "several" then
        local release = PickRelease(result.releases)
        found = release
        if release == nil then
            return -- the list cancelled: nothing is written
        end
        if release.mbid == "" then
            Tell(kNothingTitle, "The release picked has no MBID, by which cdainfo could take " ..
                "it; nothing was written:\n" .. ReleaseText(release), MB_ICONWARNING)
            return
        end
        if release.source == "cddb" and entry then
            -- The entry taken is saved; the replacement below reads it alone.
            result = RunOn(entry, { "--release", release.mbid })
        else
            chosen = { "--release", release.mbid }
            result = RunAgain(chosen)
        end
    end
    if result.outcome and result.outcome.word == "exists" then
        local answer = Dialogs.MessageBox(result.outcome.detail ..
            " holds titles for the disc in " .. folder .. " already. Replace them with " ..
            "those of " .. ReleaseText(result.releases[1]) .. "?", kQuestionTitle,
            MB_YESNO + MB_ICONQUESTION + MB_DEFBUTTON2)
        if answer ~= mrYes then
            return
        end
        table.insert(chosen, "--replace")
        result = RunAgain(chosen)
    end
    Report(result, source)
end

-- The service's answer is kept for this click only, whatever way the script ends.
local ran, failure = pcall(Main)
if kept then
    os.remove(kept)
end
if not ran then
    error(failure, 0)
end
