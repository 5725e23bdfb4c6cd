// Engine file handles over plain files and group archives.
//
// Reads go through pread, so several handles into one archive never share a
// file position.  Names match without regard to case, in archives and in the
// current directory alike.
#include "engine/engine.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Finds named data either as a plain file on disk or as a byte range inside an opened archive, and
// hands out small integer handles for it. Opening an archive checks its whole directory and turns
// it into a name map. Opening a name fills a handle with a descriptor, a base and a size, so
// reading and seeking work alike for both kinds. Handles into an archive borrow its descriptor,
// which stays open until the archives are closed together, so an archive has to be opened before
// names inside it can be found.
struct GroupEntry {
    uint32_t offset;
    uint32_t size;
};

struct Group {
    int fd = -1;
    std::unordered_map<std::string, GroupEntry> entries;   // lower-case names
};

struct FileHandle {
    // A negative descriptor marks the slot as free; new_handle and the handle checks rely on it.
    int fd = -1;
    bool owns_fd = false;      // plain files close their descriptor
    // First byte of the data within the descriptor: 0 for a plain file, the entry's offset for an
    // archived one. pos counts from here.
    int64_t base = 0;
    int64_t size = 0;
    int64_t pos = 0;
};

Group groups[ENG_MAX_GROUPS];
int32_t group_count;
FileHandle handles[ENG_MAX_FILES];

std::string lower(const char *s)
{
    std::string out(s);
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// pread may deliver fewer bytes than asked, so this loops until len is used up. Reaching the end
// of the file early is a failure, just like a read error.
bool read_exact(int fd, int64_t offset, void *buf, size_t len)
{
    uint8_t *p = static_cast<uint8_t *>(buf);
    while (len > 0) {
        ssize_t n = pread(fd, p, len, offset);
        if (n <= 0)
            return false;
        p += n;
        offset += n;
        len -= size_t(n);
    }
    return true;
}

// parses the directory; a message on failure
const char *read_directory(int fd, Group &g)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return "cannot be read";
    int64_t file_size = st.st_size;
    uint8_t head[12];
    if (file_size < 12 || !read_exact(fd, 0, head, 12) || std::memcmp(head, "QGRP", 4) != 0)
        return "is not a group file";
    if (eng_get_u32(head + 4) != 1)
        return "has an unknown version";
    uint32_t count = eng_get_u32(head + 8);
    if (count > 65535)
        return "has a damaged directory";
    // the directory is at most count * 72 bytes; read what the file holds of it
    int64_t dir_len = std::min<int64_t>(file_size - 12, int64_t(count) * 72);
    // The 72 is one length byte, up to 63 name bytes and two 32-bit fields. With shorter names the
    // buffer also takes in data after the directory, which the loop leaves alone because it stops
    // after count entries.
    std::vector<uint8_t> dir(static_cast<size_t>(dir_len));
    if (dir_len > 0 && !read_exact(fd, 12, dir.data(), size_t(dir_len)))
        return "cannot be read";
    size_t at = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (at >= dir.size())
            return "has a damaged directory";
        uint8_t len = dir[at++];
        // at is already past the length byte, so the name and its 8 bytes must still fit: in a
        // 20-byte buffer a first name of 11 ends at 1 + 11 + 8 = 20 and passes, one of 12 does
        // not.
        if (len == 0 || len > 63 || at + len + 8 > dir.size())
            return "has a damaged directory";
        std::string name(reinterpret_cast<const char *>(&dir[at]), len);
        at += len;
        GroupEntry e{eng_get_u32(&dir[at]), eng_get_u32(&dir[at + 4])};
        at += 8;
        // Summed in 64 bits, since offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
        // and pass.
        if (int64_t(e.offset) + e.size > file_size)
            return "has an entry outside the file";
        // Refusing control characters also keeps out a zero byte, at which lower(name.c_str())
        // would cut the name short.
        for (char c : name)
            if (c < 0x21 || c > 0x7E || c == '/' || c == '\\')
                return "has a damaged directory";
        // names are unique without regard to case: two of one name is damage
        if (!g.entries.emplace(lower(name.c_str()), e).second)
            return "has two entries of one name";
    }
    return nullptr;
}

int32_t new_handle()
{
    for (int32_t i = 0; i < ENG_MAX_FILES; i++)
        if (handles[i].fd < 0)
            return i;
    return -1;
}

// a descriptor for a regular file, or -1
int open_regular(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat st;
    // A directory can be opened read-only too, so the type is checked on the descriptor itself.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// a plain file by exact name, else by a case-blind match in its directory
int open_plain(const char *name)
{
    int fd = open_regular(name);
    if (fd >= 0)
        return fd;
    std::string path(name);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // An empty dir means the only slash was the leading one, as in "/name", so the root is
    // searched.
    DIR *d = opendir(dir.empty() ? "/" : dir.c_str());
    if (!d)
        return -1;
    std::string match;
    while (dirent *e = readdir(d))
        if (strcasecmp(e->d_name, base.c_str()) == 0) {
            match = dir + "/" + e->d_name;
            break;
        }
    closedir(d);
    return match.empty() ? -1 : open_regular(match);
}

} // namespace

int32_t eng_group_open(const char *name)
{
    // The first archive is required: a problem with it is fatal, while later ones just give -1.
    bool main_archive = group_count == 0;
    const char *problem = nullptr;
    int fd = -1;
    if (group_count >= ENG_MAX_GROUPS) {
        problem = "is one archive too many";
    } else {
        fd = open_plain(name);
        if (fd < 0)
            problem = "was not found";
    }
    Group g;
    if (!problem)
        problem = read_directory(fd, g);
    if (problem) {
        if (fd >= 0)
            close(fd);
        if (main_archive) {
            std::string msg = std::string("Group file ") + name + " " + problem + ".";
            eng_fatal(msg.c_str());
        }
        return -1;
    }
    g.fd = fd;
    groups[group_count] = std::move(g);
    return group_count++;
}

void eng_group_close_all()
{
    // Borrowing handles are freed before the descriptors close; otherwise they would keep numbers
    // the system may give to another file. Plain files stay open.
    for (FileHandle &h : handles)
        if (h.fd >= 0 && !h.owns_fd)
            h = FileHandle{};
    for (int32_t i = 0; i < group_count; i++) {
        close(groups[i].fd);
        groups[i] = Group{};
    }
    group_count = 0;
}

int32_t eng_file_open(const char *name, int32_t mode)
{
    if (!name || !*name)
        return -1;
    int32_t h = new_handle();
    if (h < 0)
        return -1;
    // In mode 0 a plain file hides an archived one of the same name; other modes look in the
    // archives only.
    if (mode == 0) {
        int fd = open_plain(name);
        if (fd >= 0) {
            struct stat st;
            fstat(fd, &st);
            handles[h] = FileHandle{fd, true, 0, int64_t(st.st_size), 0};
            return h;
        }
    }
    std::string key = lower(name);
    // Archives are searched in the order they were opened, so the earliest one holding the name
    // wins.
    for (int32_t i = 0; i < group_count; i++) {
        auto it = groups[i].entries.find(key);
        if (it != groups[i].entries.end()) {
            handles[h] = FileHandle{groups[i].fd, false, it->second.offset, it->second.size, 0};
            return h;
        }
    }
    return -1;
}

int32_t eng_file_read(int32_t handle, void *buffer, int32_t length)
{
    if (handle < 0 || handle >= ENG_MAX_FILES || handles[handle].fd < 0 || length < 0)
        return -1;
    FileHandle &f = handles[handle];
    // Clamped to what is left of this file, so a read never runs into the next archive entry: size
    // 100 at pos 90 with length 32 gives 10.
    int64_t n = std::min<int64_t>(length, f.size - f.pos);
    if (n <= 0)
        return 0;
    uint8_t *p = static_cast<uint8_t *>(buffer);
    int64_t done = 0;
    while (done < n) {
        ssize_t r = pread(f.fd, p + done, size_t(n - done), f.base + f.pos + done);
        if (r <= 0)
            break;
        done += r;
    }
    f.pos += done;
    return int32_t(done);
}

int32_t eng_file_length(int32_t handle)
{
    if (handle < 0 || handle >= ENG_MAX_FILES || handles[handle].fd < 0)
        return -1;
    return int32_t(std::min<int64_t>(handles[handle].size, INT32_MAX));
}

// Seeking to exactly the size is allowed, and the next read then returns 0. A refused seek leaves
// the position alone.
int32_t eng_file_seek(int32_t handle, int32_t offset)
{
    if (handle < 0 || handle >= ENG_MAX_FILES || handles[handle].fd < 0 || offset < 0 ||
        offset > handles[handle].size)
        return -1;
    handles[handle].pos = offset;
    return 0;
}

int32_t eng_file_in_archive(int32_t handle)
{
    return handle >= 0 && handle < ENG_MAX_FILES && handles[handle].fd >= 0 && !handles[handle].owns_fd;
}

void eng_file_close(int32_t handle)
{
    if (handle < 0 || handle >= ENG_MAX_FILES || handles[handle].fd < 0)
        return;
    if (handles[handle].owns_fd)
        close(handles[handle].fd);
    handles[handle] = FileHandle{};
}

// False means only that the name could not be opened. An empty file or a short read gives true
// with empty data, so callers must check the contents.
bool eng_file_read_whole(const char *name, std::vector<uint8_t> *data)
{
    data->clear();
    int32_t h = eng_file_open(name, 0);
    if (h < 0)
        return false;
    int32_t len = eng_file_length(h);
    if (len > 0) {
        data->resize(size_t(len));
        if (eng_file_read(h, data->data(), len) != len)
            data->clear();
    }
    eng_file_close(h);
    return true;
}
