#include "file_commit/file_commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <string_view>

#include "file_commit/input_file.h"
#include "file_commit/output_file.h"
#include "file_commit/set_lock.h"

namespace file_commit {

namespace {

constexpr char record_suffix[] = ".pixane-commit";
constexpr char record_magic[] = "pixane commit record 1";
constexpr char forward_word[] = "forward";
constexpr char back_word[] = "back";
constexpr char scheme_tag[] = ".pixane-";  // FILE.pixane-PID-XXXXXXXX.tmp, FILE.pixane-PID-XXXXXXXX.old
constexpr int name_attempts = 100;
constexpr int symlink_hops = 40;
constexpr std::size_t largest_record = 1 << 16;

std::string with_errno(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

std::string dir_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& dir, const std::string& name) {
    if (dir == ".") return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The end of a chain of symlinks; a dangling link's end is where the file will be.
std::optional<std::string> resolve(const std::string& name) {
    std::string path = name;
    for (int hop = 0; hop < symlink_hops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return path;
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return path;
        struct stat dir {};
        if (::stat(dir_of(path).c_str(), &dir) == 0 && !may_follow(dir, st)) {
            errno = EACCES;
            return std::nullopt;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) return std::nullopt;
        const std::string to(link, static_cast<std::size_t>(n));
        path = to.front() == '/' ? to : joined(dir_of(path), to);
    }
    errno = ELOOP;
    return std::nullopt;
}

std::uint32_t random_word() {
    static std::mt19937 generator{std::random_device{}()};
    return generator();
}

// FILE.pixane-PID-XXXXXXXX.SUFFIX, created for writing, never over anything that is there.
int create_beside(const std::string& file, const char* suffix, std::string& created) {
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        char tail[64];
        std::snprintf(tail, sizeof tail, "%s%ld-%08x.%s", scheme_tag, static_cast<long>(::getpid()), random_word(),
                      suffix);
        const std::string name = file + tail;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            created = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool sync_dir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// FILE.pixane-PID-XXXXXXXX.SUFFIX: a name this scheme makes beside `file` (PID is the maker's
// process id, only a part of the name).
bool scheme_name(const std::string& entry, const std::string& file, const char* suffix) {
    const std::string head = file + scheme_tag;
    const std::string tail = std::string(".") + suffix;
    if (entry.size() <= head.size() + tail.size() || entry.compare(0, head.size(), head) != 0 ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string middle = entry.substr(head.size(), entry.size() - head.size() - tail.size());
    const auto dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || middle.size() - dash - 1 != 8) return false;
    for (std::size_t i = 0; i < middle.size(); ++i) {
        const char c = middle[i];
        const bool fits = i < dash ? (c >= '0' && c <= '9') : i == dash || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (!fits) return false;
    }
    return true;
}

// Temporaries and backups of `file` that saves stopped before their end left behind. Called
// with the set's lock held alone: no save of the set is at work, so every one of them is stale.
void remove_stale(const std::string& file) {
    const std::string dir = dir_of(file);
    const std::string name = base_of(file);
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing))
        if (scheme_name(entry->d_name, name, "tmp") || scheme_name(entry->d_name, name, "old"))
            stale.emplace_back(joined(dir, entry->d_name));
    ::closedir(listing);
    for (const std::string& path : stale) ::unlink(path.c_str());
}

// The base name of the set whose record is `record`, as the record's directory has it.
std::string set_base(const std::string& record) {
    const std::string name = base_of(record);
    return name.substr(0, name.size() - (sizeof record_suffix - 1));
}

// The files of set BASE are BASE and BASE.EXT, EXT without a dot: those of set BASE.X are not
// among them, nor are the scheme's own (BASE.pixane-commit, BASE.pixane-lock).
bool set_file(const std::string& name, const std::string& base) {
    if (name == base) return true;
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return false;
    const std::string ext = name.substr(base.size() + 1);
    return ext.find_first_of(std::string_view("./\0", 3)) == std::string::npos && ext.rfind("pixane-", 0) != 0;
}

// --- the record --------------------------------------------------------------------------

// Fields are separated by one blank; bytes that would end or split one are written %XX.
std::string escaped(const std::string& field) {
    if (field == "-") return "%2D";
    std::string out;
    for (const unsigned char c : field) {
        if (c <= ' ' || c == '%' || c == 0x7F) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (i + 2 >= field.size()) return std::nullopt;
        const std::string hex = field.substr(i + 1, 2);
        if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[1])))
            return std::nullopt;
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
        i += 2;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

struct Entry {
    std::string file;       // as the record names it: one of the set's, beside the record
    std::string temporary;  // beside the end of the file's links, as are the two below
    std::string target;     // the end of the file's links: where the new bytes go
    std::string backup;     // empty: there was no old file
};

struct Record {
    bool back = false;
    std::vector<Entry> entries;
};

std::string record_text(const Record& r) {
    // The pid line says who wrote the record, for a person who finds it; nothing acts on it.
    std::string text = std::string(record_magic) + "\n" + "pid " + std::to_string(::getpid()) + "\n" +
                       (r.back ? back_word : forward_word) + "\n";
    for (const Entry& e : r.entries)
        text += escaped(base_of(e.temporary)) + " " + escaped(e.file) + " " +
                (e.backup.empty() ? std::string("-") : escaped(base_of(e.backup))) + "\n";
    return text;
}

bool regular_or_absent(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool is_symlink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A record found on disk is input like any other file: it is taken only when every name in
// it is one this scheme makes for the set in the record's own directory (a file of the set,
// never a path or another set's file; that file's temporary and backup by their patterns,
// beside the end of its links). Anything else is refused whole, as a damaged record is, and
// nothing is touched.
std::optional<Record> parse_record(const std::string& text, const std::string& record) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        if (end == std::string::npos) return std::nullopt;  // a record always ends with a line end
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < 3 || lines[0] != record_magic || lines[1].rfind("pid ", 0) != 0) return std::nullopt;
    Record r;
    if (lines[2] == back_word) r.back = true;
    else if (lines[2] != forward_word) return std::nullopt;
    const std::string dir = dir_of(record);
    const std::string base = set_base(record);
    std::set<std::string> files;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const auto first = lines[i].find(' ');
        const auto second = first == std::string::npos ? first : lines[i].find(' ', first + 1);
        if (second == std::string::npos || lines[i].find(' ', second + 1) != std::string::npos) return std::nullopt;
        const auto temporary = unescaped(lines[i].substr(0, first));
        const auto file = unescaped(lines[i].substr(first + 1, second - first - 1));
        const std::string backup_field = lines[i].substr(second + 1);
        const auto backup = backup_field == "-" ? std::optional<std::string>("") : unescaped(backup_field);
        if (!temporary || !file || !backup) return std::nullopt;
        if (!set_file(*file, base) || !files.insert(*file).second) return std::nullopt;
        const std::string path = joined(dir, *file);
        const auto target = resolve(path);
        if (!target) return std::nullopt;
        const std::string beside = base_of(*target);
        if (!scheme_name(*temporary, beside, "tmp") || (!backup->empty() && !scheme_name(*backup, beside, "old")))
            return std::nullopt;
        Entry e{*file, joined(dir_of(*target), *temporary), *target,
                backup->empty() ? std::string() : joined(dir_of(*target), *backup)};
        if (!regular_or_absent(e.temporary) || (!e.backup.empty() && !regular_or_absent(e.backup))) return std::nullopt;
        // Undoing a file that was new removes it: through a link, that could be whatever file
        // the link names, and nothing in the record shows that this scheme made it.
        if (r.back && e.backup.empty() && is_symlink(path)) return std::nullopt;
        r.entries.push_back(std::move(e));
    }
    return r;
}

// Writes the record beside its name and renames it there, so that it is whole or absent.
bool write_record(const Record& r, const std::string& record) {
    std::string temporary;
    const int fd = create_beside(record, "tmp", temporary);
    if (fd < 0) return false;
    const std::string text = record_text(r);
    const bool written =
        write_all(fd, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), record.c_str()) != 0) {
        const int why = errno;
        ::unlink(temporary.c_str());
        errno = why;
        return false;
    }
    if (!sync_dir(dir_of(record))) {
        // Not known to be on the disk: as if it had never been written.
        const int why = errno;
        ::unlink(record.c_str());
        errno = why;
        return false;
    }
    return true;
}

bool sync_dirs(const std::vector<Entry>& entries, const std::string& record) {
    std::set<std::string> dirs{dir_of(record)};
    for (const Entry& e : entries) dirs.insert(dir_of(e.target));
    bool synced = true;
    for (const std::string& dir : dirs) synced = sync_dir(dir) && synced;
    return synced;
}

constexpr std::size_t renamed_unknown = static_cast<std::size_t>(-1);

// Puts the old files back: the entries before `renamed` took the new files already (unknown
// after a stop: then an entry whose temporary is gone did). The record says "back" first, so
// that whoever completes it after a stop goes the same way.
void roll_back(Record& r, std::size_t renamed, const std::string& record) {
    if (!r.back) {
        r.back = true;
        write_record(r, record);
    }
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const Entry& e = r.entries[i];
        const bool took_new = renamed == renamed_unknown ? !exists(e.temporary) : i < renamed;
        if (!took_new) continue;
        // A backup is the old file itself (a hard link): renamed back, it is as it was. Where
        // there was no old file, the new one goes.
        if (!e.backup.empty()) ::rename(e.backup.c_str(), e.target.c_str());
        else ::unlink(e.target.c_str());
    }
    for (const Entry& e : r.entries) {
        ::unlink(e.temporary.c_str());
        if (!e.backup.empty()) ::unlink(e.backup.c_str());
    }
    sync_dirs(r.entries, record);
    ::unlink(record.c_str());
}

// Renames every temporary that is still there; false (rolled back) when one is refused.
bool roll_forward(Record& r, const std::string& record, std::size_t& refused) {
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const Entry& e = r.entries[i];
        if (!exists(e.temporary)) continue;  // renamed before the stop
        if (::rename(e.temporary.c_str(), e.target.c_str()) != 0) {
            const int why = errno;
            refused = i;
            roll_back(r, i, record);
            errno = why;
            return false;
        }
    }
    sync_dirs(r.entries, record);
    for (const Entry& e : r.entries)
        if (!e.backup.empty()) ::unlink(e.backup.c_str());
    ::unlink(record.c_str());
    return true;
}

// In a directory with the sticky bit, only the owner of a file (or of the directory) may
// rename over it; found before anything is renamed, the save is refused whole.
bool may_replace(const std::string& target, const struct stat& old) {
    if (::geteuid() == 0 || old.st_uid == ::geteuid()) return true;
    struct stat dir {};
    if (::stat(dir_of(target).c_str(), &dir) != 0) return true;
    return (dir.st_mode & S_ISVTX) == 0 || dir.st_uid == ::geteuid();
}

// Completes the record, for a process that holds the set alone (no save of it is at work).
bool complete_held(const std::string& record) {
    struct stat st {};
    if (::lstat(record.c_str(), &st) != 0) return errno == ENOENT;
    // Only a record this user wrote is carried out: one planted by somebody else (in a shared
    // directory) could otherwise have this user's files renamed over or removed.
    const int fd = ::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return false;
    }
    std::vector<std::uint8_t> bytes;
    const bool read = read_at_most(fd, largest_record, bytes);
    ::close(fd);
    if (!read) return false;
    auto r = parse_record({bytes.begin(), bytes.end()}, record);
    if (!r) {
        errno = EINVAL;
        return false;
    }
    if (r->back) {
        roll_back(*r, renamed_unknown, record);
        return !exists(record);
    }
    std::size_t refused = 0;
    return roll_forward(*r, record, refused) && !exists(record);
}

}  // namespace

std::string record_for(const std::string& base) { return base + record_suffix; }

SetHold::SetHold(const std::string& record) : lock_(record, SetLock::Use::read) {
    if (!lock_.held()) return;
    if (lock_.alone()) {
        whole_ = complete_held(record);
        return;
    }
    // Shared with other readers, this process may not complete a record; none there is as
    // good as a completed one.
    struct stat st {};
    whole_ = ::lstat(record.c_str(), &st) != 0 && errno == ENOENT;
}

bool complete(const std::string& record) { return SetHold(record).whole(); }

FileSet::FileSet(std::string record) : record_(std::move(record)) {}

FileSet::~FileSet() { discard(); }

std::size_t FileSet::add(std::string name) {
    File file;
    file.name = std::move(name);
    files_.push_back(std::move(file));
    return files_.size() - 1;
}

bool FileSet::fail(std::size_t file, const std::string& what) {
    failed_ = file;
    error_ = with_errno(what);
    return false;
}

bool FileSet::open(std::size_t index) {
    File& file = files_[index];
    if (dir_of(file.name) != dir_of(record_) || !set_file(base_of(file.name), set_base(record_))) {
        errno = EINVAL;
        return fail(index, "is not a file of the set " + record_);
    }
    if (!lock_.held()) {
        // Held from here to the end of the commit: another save of the set waits, and so does
        // a load, which would otherwise find the files half renamed.
        lock_ = SetLock(record_, SetLock::Use::write);
        if (!lock_.held()) return fail(index, errno == EWOULDBLOCK ? "another save of this set is at work" : "cannot lock the set");
        if (!complete_held(record_)) {
            lock_.release();
            return fail(index, "an earlier save of this set cannot be completed");
        }
        remove_stale(record_);
    }
    const auto target = resolve(file.name);
    if (!target) return fail(index, "cannot follow its symlink");
    file.target = *target;
    struct stat st {};
    if (::lstat(file.target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            failed_ = index;
            error_ = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
            return false;
        }
        if (::faccessat(AT_FDCWD, file.target.c_str(), W_OK, AT_EACCESS) != 0) return fail(index, "cannot write it");
        if (!may_replace(file.target, st)) {
            errno = EPERM;
            return fail(index, "cannot replace it");
        }
        for (const File& other : files_)
            if (&other != &file && other.had_old && other.device == st.st_dev && other.inode == st.st_ino) {
                errno = EEXIST;
                return fail(index, "is another file of the same set");
            }
        file.had_old = true;
        file.device = st.st_dev;
        file.inode = st.st_ino;
    } else if (errno != ENOENT) {
        return fail(index, "cannot look at it");
    }
    for (const File& other : files_)
        if (&other != &file && !other.target.empty() && other.target == file.target) {
            errno = EEXIST;
            return fail(index, "is another file of the same set");
        }
    // Left-overs only of the set's own file: beside a link's end they may be another set's.
    if (file.target == file.name) remove_stale(file.target);
    file.fd = create_beside(file.target, "tmp", file.temporary);
    if (file.fd < 0) return fail(index, "cannot create a file beside it");
    if (file.had_old) {
        // As an editor replaces a file: the old one's owner where this process may give it,
        // and its permission bits (after the owner, which would clear set-id bits).
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(file.fd, st.st_uid, st.st_gid) != 0)
            ::fchown(file.fd, static_cast<uid_t>(-1), st.st_gid);
        if (::fchmod(file.fd, st.st_mode & 07777) != 0) return fail(index, "cannot give it the old permissions");
    }
    return true;
}

bool FileSet::write(std::size_t index, std::span<const std::uint8_t> bytes) {
    return write_all(files_[index].fd, bytes) || fail(index, "cannot write it");
}

bool FileSet::finish(std::size_t index) {
    File& file = files_[index];
    const bool synced = ::fsync(file.fd) == 0;
    const int why = errno;
    const bool closed = ::close(file.fd) == 0;
    file.fd = -1;
    if (!synced) errno = why;
    return (synced && closed) || fail(index, "cannot write it");
}

bool FileSet::make_backup(File& file) {
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        char tail[64];
        std::snprintf(tail, sizeof tail, "%s%ld-%08x.old", scheme_tag, static_cast<long>(::getpid()), random_word());
        const std::string name = file.target + tail;
        if (::link(file.target.c_str(), name.c_str()) == 0) {
            file.backup = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    // A file system without hard links: a copy serves as well.
    const int from = open_regular(file.target);
    if (from < 0) return false;
    std::string copy;
    const int to = create_beside(file.target, "old", copy);
    bool copied = to >= 0;
    struct stat st {};
    if (copied) {
        std::uint8_t chunk[16384];
        for (ssize_t n; copied && (n = ::read(from, chunk, sizeof chunk)) != 0;)
            copied = n > 0 && write_all(to, {chunk, static_cast<std::size_t>(n)});
        copied = copied && ::fstat(from, &st) == 0 && ::fchmod(to, st.st_mode & 07777) == 0 && ::fsync(to) == 0;
        copied = ::close(to) == 0 && copied;
    }
    ::close(from);
    if (!copied) {
        if (!copy.empty()) ::unlink(copy.c_str());
        return false;
    }
    file.backup = copy;
    return true;
}

void FileSet::remove_backups() {
    for (File& file : files_) {
        if (!file.backup.empty()) ::unlink(file.backup.c_str());
        file.backup.clear();
    }
}

bool FileSet::commit() {
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i].had_old && !make_backup(files_[i])) {
            fail(i, "cannot keep the old file while it is replaced");
            remove_backups();
            return false;
        }
    Record r;
    for (const File& file : files_) r.entries.push_back({base_of(file.name), file.temporary, file.target, file.backup});
    // The temporaries' and backups' names reach the disk before a record can name them.
    if (!sync_dirs(r.entries, record_)) {
        fail(0, "cannot write the directory");
        remove_backups();
        return false;
    }
    if (!write_record(r, record_)) {
        fail(0, "cannot write the commit record " + record_);
        remove_backups();
        return false;
    }
    // The new set counts from here; a refused rename puts the old one back.
    std::size_t refused = 0;
    if (!roll_forward(r, record_, refused)) {
        fail(refused, "cannot put it in place");
        for (File& file : files_) file.temporary.clear(), file.backup.clear();
        lock_.release();
        return false;
    }
    for (File& file : files_) file.temporary.clear(), file.backup.clear();
    lock_.release();
    return true;
}

void FileSet::discard() {
    for (File& file : files_) {
        if (file.fd >= 0) ::close(file.fd);
        file.fd = -1;
        if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
        file.temporary.clear();
    }
    remove_backups();
    lock_.release();
}

}  // namespace file_commit
