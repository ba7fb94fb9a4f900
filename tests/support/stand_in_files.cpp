/*
 * Keeps a file system in memory as a map from full path to shared node, so that two names can lead
 * to one file. An operation starts with Call, which records it and may turn it into the chosen
 * failure; the work is done when that answers ok, and After then runs the test's hook and hands
 * the outcome back. Open handles hold the node and not the path, so they go on with the same file
 * after its name is removed or replaced. The lock flag lives on the node too, shared by the
 * handles open on it.
 */
#include "stand_in_files.h"

#include <algorithm>

namespace cdafields::testing {

namespace {

using database::FileFault;
using database::FileOutcome;
using database::FileStatus;
using Kind = FileStatus::Kind;

// An open handle with its own read position. The destructor frees the node's lock just when this
// handle took it, so closing a second handle on a locked file leaves the lock held.
struct StandInFile final : database::OpenFile {
    std::shared_ptr<StandInFiles::Node> node;
    std::size_t at = 0;
    bool holdsLock = false;
    ~StandInFile() override {
        if (holdsLock) {
            node->locked = false;
        }
    }
};

// The cast is unchecked: the handle must be one that this class opened.
StandInFile& Of(database::OpenFile& file) {
    return static_cast<StandInFile&>(file);
}

FileOutcome Absent() {
    return {FileFault::kAbsent, "no such file (stand-in)"};
}

// "/db/x" gives "/db", and "/x" gives "/", where a plain cut at the slash would give an empty
// name. The path must hold a slash; without one it comes back whole.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// The root has to exist because OpenLock looks for the folder of a path before it creates a file
// there.
StandInFiles::StandInFiles() {
    Folder("/", 0755);
}

void StandInFiles::Folder(const std::string& path, std::uint32_t mode, std::uint32_t owner) {
    auto node = std::make_shared<Node>();
    node->kind = Kind::kFolder;
    node->mode = mode;
    node->owner = owner;
    node->index = nextIndex_++;
    names_[path] = node;
}

// A name already in use is pointed at the new node, while handles open on the old node keep the
// old one. The owner is read from `filler` now, so a later change of `filler` does not reach this
// file.
std::shared_ptr<StandInFiles::Node> StandInFiles::File(const std::string& path,
                                                       const std::string& bytes) {
    auto node = std::make_shared<Node>();
    node->bytes = bytes;
    node->owner = filler.user;
    node->index = nextIndex_++;
    names_[path] = node;
    return node;
}

// The target is stored unchecked, so a link may lead nowhere. Lookups take it as a full path, not
// as one relative to the link's folder.
std::shared_ptr<StandInFiles::Node> StandInFiles::Link(const std::string& path,
                                                       const std::string& to, std::uint32_t owner) {
    auto node = std::make_shared<Node>();
    node->kind = Kind::kLink;
    node->linkTo = to;
    node->owner = owner;
    node->mode = 0777;
    node->index = nextIndex_++;
    names_[path] = node;
    return node;
}

// Both names share one node, so bytes written through one show under the other. std::map::at
// throws when `existing` is not there.
void StandInFiles::HardLink(const std::string& path, const std::string& existing) {
    names_[path] = names_.at(existing);
}

std::shared_ptr<StandInFiles::Node> StandInFiles::At(const std::string& path) const {
    const auto found = names_.find(path);
    return found == names_.end() ? nullptr : found->second;
}

std::vector<std::string> StandInFiles::Names() const {
    std::vector<std::string> all;
    for (const auto& entry : names_) {
        all.push_back(entry.first);
    }
    return all;
}

// "(none)" keeps a missing file, or a link that leads to none, apart from an empty file, which
// gives "".
std::string StandInFiles::Bytes(const std::string& path) const {
    const auto node = Follow(path);
    return node ? node->bytes : std::string("(none)");
}

// The call is recorded before the comparison, so counting starts at 1: with failCall 3 the third
// operation fails, whatever its name, and 0 matches none.
FileOutcome StandInFiles::Call(const char* operation) {
    calls.emplace_back(operation);
    if (calls.size() == failCall) {
        return {FileFault::kOther, std::string("stand-in failure of ") + operation};
    }
    return {};
}

// The hook runs after failed operations too. The outcome is already settled by then, so what the
// hook changes is seen by later operations.
FileOutcome StandInFiles::After(const char* operation, FileOutcome outcome) {
    if (meanwhile) {
        meanwhile(operation);
    }
    return outcome;
}

// Takes at most 8 steps, so a loop of links ends in null. A chain of 8 links still reaches its
// file; a ninth gives null.
std::shared_ptr<StandInFiles::Node> StandInFiles::Follow(const std::string& path) const {
    auto node = At(path);
    for (int depth = 0; node && node->kind == Kind::kLink && depth < 8; ++depth) {
        node = At(node->linkTo);
    }
    return node && node->kind == Kind::kLink ? nullptr : node;
}

// The status is reset first, so the fields of the system not being played keep their defaults.
void StandInFiles::Describe(const Node& node, FileStatus& status) const {
    status = FileStatus{};
    status.kind = node.kind;
    status.size = node.claimedSize != 0 ? node.claimedSize : node.bytes.size();
    status.index = node.index;
    // Links are counted by comparing node addresses: 2 after one HardLink, and 0 for a file that
    // is open but whose last name was removed.
    long links = 0;
    for (const auto& entry : names_) {
        links += entry.second.get() == &node ? 1 : 0;
    }
    status.links = static_cast<std::uint64_t>(links);
    if (posix) {
        status.owner = node.owner;
        status.group = node.group;
        status.mode = node.mode;
    } else {
        status.windows = node.windows;
    }
}

FileOutcome StandInFiles::Status(const std::string& path, bool followLinks, FileStatus& status) {
    FileOutcome outcome = Call("Status");
    if (outcome.ok()) {
        const auto node = followLinks ? Follow(path) : At(path);
        if (!node) {
            outcome = Absent();
        } else {
            Describe(*node, status);
        }
    }
    return After("Status", outcome);
}

// `file` ends as the first path in the chain that is not a link, even when nothing is there: with
// /a leading to a missing /b, it becomes "/b" and the outcome is Absent.
FileOutcome StandInFiles::Resolve(const std::string& path, std::string& file) {
    FileOutcome outcome = Call("Resolve");
    if (outcome.ok()) {
        file = path;
        for (auto node = At(file); node && node->kind == Kind::kLink; node = At(file)) {
            file = node->linkTo;
        }
        if (!At(file)) {
            outcome = Absent();
        }
    }
    return After("Resolve", outcome);
}

// Opens or creates the file but does not lock it; that is TryLock's part. The name is looked up
// without following links, so a link there is refused and its target stays untouched.
FileOutcome StandInFiles::OpenLock(const std::string& path,
                                   std::unique_ptr<database::OpenFile>& file, bool& created) {
    FileOutcome outcome = Call("OpenLock");
    created = false;
    if (outcome.ok()) {
        auto node = At(path);
        const auto folder = At(FolderOf(path));
        if (node && node->kind == Kind::kLink) {
            outcome = {FileFault::kLink, "too many levels of symbolic links (stand-in)"};
        } else if (!folder || folder->kind != Kind::kFolder) {
            outcome = Absent();
        } else {
            // Creation waits until the folder is known to exist, so a refused open leaves no new
            // name behind.
            if (!node) {
                node = File(path, "");
                created = true;
            }
            auto open = std::make_unique<StandInFile>();
            open->node = node;
            file = std::move(open);
        }
    }
    return After("OpenLock", outcome);
}

// Handles opened through different hard links compete for the same flag. A second try through the
// handle that holds the lock answers kBusy as well.
FileOutcome StandInFiles::TryLock(database::OpenFile& file) {
    FileOutcome outcome = Call("TryLock");
    if (outcome.ok()) {
        StandInFile& open = Of(file);
        if (open.node->locked) {
            outcome = {FileFault::kBusy, "held (stand-in)"};
        } else {
            open.node->locked = open.holdsLock = true;
        }
    }
    return After("TryLock", outcome);
}

// Takes away the name alone; the node lives on while another name or an open handle holds it.
FileOutcome StandInFiles::Remove(const std::string& path) {
    FileOutcome outcome = Call("Remove");
    if (outcome.ok() && names_.erase(path) == 0) {
        outcome = Absent();
    }
    return After("Remove", outcome);
}

FileOutcome StandInFiles::OpenRead(const std::string& path,
                                   std::unique_ptr<database::OpenFile>& file) {
    FileOutcome outcome = Call("OpenRead");
    if (outcome.ok()) {
        const auto node = Follow(path);
        if (!node) {
            outcome = Absent();
        } else {
            auto open = std::make_unique<StandInFile>();
            open->node = node;
            file = std::move(open);
        }
    }
    return After("OpenRead", outcome);
}

// Describes the node behind the handle, so after a Replace it still tells of the file that was
// opened, not of the one now under that name.
FileOutcome StandInFiles::StatusOf(database::OpenFile& file, FileStatus& status) {
    FileOutcome outcome = Call("StatusOf");
    if (outcome.ok()) {
        Describe(*Of(file).node, status);
    }
    return After("StatusOf", outcome);
}

FileOutcome StandInFiles::Read(database::OpenFile& file, char* buffer, std::size_t size,
                               std::size_t& got) {
    // Counted ahead of Call, so a read made to fail counts too.
    ++readCalls;
    FileOutcome outcome = Call("Read");
    if (outcome.ok()) {
        StandInFile& open = Of(file);
        // A few bytes at a time, as a system may hand them out.
        got = std::min({size, open.node->bytes.size() - open.at, std::size_t{7}});
        // A file of 10 bytes read into a large buffer comes as 7, then 3, then 0, which marks the
        // end.
        open.node->bytes.copy(buffer, got, open.at);
        open.at += got;
    }
    return After("Read", outcome);
}

FileOutcome StandInFiles::Attributes(database::OpenFile& file,
                                     std::vector<database::ExtendedAttribute>& list) {
    FileOutcome outcome = Call("Attributes");
    if (outcome.ok()) {
        list = Of(file).node->attributes;
    }
    return After("Attributes", outcome);
}

// Unlike OpenLock it does not create a missing file, and unlike OpenRead it refuses a link. The
// old bytes stay until Truncate is called.
FileOutcome StandInFiles::OpenWrite(const std::string& path,
                                    std::unique_ptr<database::OpenFile>& file) {
    FileOutcome outcome = Call("OpenWrite");
    if (outcome.ok()) {
        const auto node = At(path);
        if (!node) {
            outcome = Absent();
        } else if (node->kind == Kind::kLink) {
            outcome = {FileFault::kLink, "too many levels of symbolic links (stand-in)"};
        } else {
            auto open = std::make_unique<StandInFile>();
            open->node = node;
            file = std::move(open);
        }
    }
    return After("OpenWrite", outcome);
}

FileOutcome StandInFiles::Truncate(database::OpenFile& file) {
    FileOutcome outcome = Call("Truncate");
    if (outcome.ok()) {
        Of(file).node->bytes.clear();
    }
    return After("Truncate", outcome);
}

FileOutcome StandInFiles::SetOwner(database::OpenFile& file, std::uint32_t owner,
                                   std::uint32_t group) {
    FileOutcome outcome = Call("SetOwner");
    if (outcome.ok()) {
        Of(file).node->owner = owner;
        Of(file).node->group = group;
    }
    return After("SetOwner", outcome);
}

FileOutcome StandInFiles::SetMode(database::OpenFile& file, std::uint32_t mode) {
    FileOutcome outcome = Call("SetMode");
    if (outcome.ok()) {
        Of(file).node->mode = mode;
    }
    return After("SetMode", outcome);
}

FileOutcome StandInFiles::SetAttribute(database::OpenFile& file,
                                       const database::ExtendedAttribute& attribute) {
    FileOutcome outcome = Call("SetAttribute");
    // A refusal applies just when Call answered ok, so a failure chosen by failCall keeps its
    // kOther and is not turned into kDenied.
    for (const std::string& refused : refusedAttributes) {
        if (outcome.ok() && refused == attribute.name) {
            outcome = {FileFault::kDenied, "operation not permitted (stand-in)"};
        }
    }
    if (outcome.ok()) {
        auto& attributes = Of(file).node->attributes;
        // Setting a name the file already has replaces the value in place, which keeps one entry
        // for that name.
        const auto same = std::find_if(
            attributes.begin(), attributes.end(),
            [&](const database::ExtendedAttribute& had) { return had.name == attribute.name; });
        if (same == attributes.end()) {
            attributes.push_back(attribute);
        } else {
            same->value = attribute.value;
        }
    }
    return After("SetAttribute", outcome);
}

FileOutcome StandInFiles::RemoveAttribute(database::OpenFile& file, const std::string& name) {
    FileOutcome outcome = Call("RemoveAttribute");
    if (outcome.ok()) {
        auto& attributes = Of(file).node->attributes;
        const auto before = attributes.size();
        attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                        [&](const database::ExtendedAttribute& attribute) {
                                            return attribute.name == name;
                                        }),
                         attributes.end());
        // An unchanged size means nothing matched, and that is answered as a failure of kind
        // kOther, not kAbsent.
        if (attributes.size() == before) {
            outcome = {FileFault::kOther, "no such attribute (stand-in)"};
        }
    }
    return After("RemoveAttribute", outcome);
}

// Takes at most 5 bytes and adds them at the end of the file, so the caller has to loop on `put`:
// 12 bytes go in as 5, 5 and 2.
FileOutcome StandInFiles::Write(database::OpenFile& file, const char* bytes, std::size_t size,
                                std::size_t& put) {
    FileOutcome outcome = Call("Write");
    if (outcome.ok()) {
        put = std::min(size, std::size_t{5});
        Of(file).node->bytes.append(bytes, put);
    }
    return After("Write", outcome);
}

// There is nothing to flush in memory; the call exists to be recorded, to fail on demand and to
// run the hook.
FileOutcome StandInFiles::Flush(database::OpenFile& /*file*/) {
    return After("Flush", Call("Flush"));
}

FileOutcome StandInFiles::Close(std::unique_ptr<database::OpenFile>& file) {
    // Closed whatever is answered, as a system closes a descriptor whose close reports an error.
    const bool open = file != nullptr;
    // Destroying the handle frees its lock, so the hook that runs below already finds the file
    // unlocked. A null handle is neither recorded nor hooked.
    file.reset();
    return open ? After("Close", Call("Close")) : FileOutcome{};
}

// The target name is moved to the node of `aside`, and a link at the target is itself replaced,
// not followed. The former node stays with its other hard links and open handles.
FileOutcome StandInFiles::Replace(const std::string& aside, const std::string& target,
                                  bool /*existed*/) {
    FileOutcome outcome = Call("Replace");
    if (outcome.ok()) {
        const auto node = At(aside);
        if (!node) {
            outcome = Absent();
        } else {
            names_[target] = node;
            names_.erase(aside);
        }
    }
    return After("Replace", outcome);
}

FileOutcome StandInFiles::FlushFolder(const std::string& /*folder*/) {
    return After("FlushFolder", Call("FlushFolder"));
}

}  // namespace cdafields::testing
