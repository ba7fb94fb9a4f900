-- The file manager as the button's script sees it, for the script's test: the few functions it
-- calls, each noted in the file BUTTON_LOG, and the user's answers from BUTTON_ANSWERS (one
-- a dialog, comma-separated: the number of the list's line to pick, "cancel", "yes", "no").
-- Runs the script as the file manager does, with the folder as its one argument.
--   lua5.1 stand_in_host.lua SCRIPT FOLDER
local script, folder = ...

local answers = {}
for answer in string.gmatch(os.getenv("BUTTON_ANSWERS") or "", "[^,]+") do
    table.insert(answers, answer)
end

-- One entry a call, its text whole (line breaks and all), closed by a line of its own.
local function Note(kind, title, text)
    local log = assert(io.open(os.getenv("BUTTON_LOG"), "a"))
    log:write(kind, "\t", title or "", "\n", text or "", "\n.\n")
    log:close()
end

local function NextAnswer()
    return table.remove(answers, 1)
end

Dialogs = {
    MessageBox = function(text, title, flags)
        Note("box", title, text)
        if math.floor(flags / 4) % 2 == 1 then -- Yes and No
            return NextAnswer() == "yes" and 6 or 7
        end
        return 1
    end,
    InputListBox = function(title, message, items, default)
        Note("list", title, message .. "\n" .. table.concat(items, "\n"))
        local answer = NextAnswer()
        return answer ~= "cancel" and items[tonumber(answer)] or nil
    end,
}

DC = {
    ExecuteCommand = function(command)
        Note("command", command, "")
    end,
}

-- Plain files only: the test's folders hold no subfolders.
local listings = {}
SysUtils = {
    FileExists = function(path)
        local file = io.open(path, "r")
        if file then
            file:close()
        end
        return file ~= nil
    end,
    FindFirst = function(pattern)
        local where = string.match(pattern, "^(.*)/%*$")
        local names = {}
        local pipe = io.popen("ls -A '" .. string.gsub(where, "'", "'\\''") .. "'")
        for name in pipe:lines() do
            table.insert(names, name)
        end
        pipe:close()
        if #names == 0 then
            return nil
        end
        local handle = #listings + 1
        listings[handle] = names
        return handle, { Name = table.remove(names, 1), Attr = 0 }
    end,
    FindNext = function(handle)
        local name = table.remove(listings[handle], 1)
        if name == nil then
            return nil
        end
        return handle, { Name = name, Attr = 0 }
    end,
    FindClose = function(handle)
        listings[handle] = nil
    end,
}

assert(loadfile(script))(folder)
