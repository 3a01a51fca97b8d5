#pragma once

// The process's resident pages by what they hold, from /proc/self/smaps: its own (heap, stacks,
// other memory of no file), pages of font files, pages of shared libraries and the program, and
// the rest (other mapped files). A benchmark reads it before and after a step and reports the
// difference of each kind, so that a figure says where its memory went.
//
// Read a line at a time into a buffer on the stack: a reading that allocated the whole file's
// text (some hundred kilobytes) and freed it again would leave that much free heap behind for
// the measured step to reuse, and the step would look cheaper than it is.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace bench {

struct ResidentPages {
    long long own = 0;
    long long fonts = 0;
    long long code = 0;
    long long other = 0;
    // Each mapped file's resident bytes, by path; the process's own under its kind ("[heap]").
    std::map<std::string, long long> byFile;
};

inline bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

inline bool isFontFile(const std::string& path)
{
    for (const char* tail : {".ttf", ".ttc", ".otf", ".otc", ".pfb", ".woff", ".woff2"})
        if (endsWith(path, tail)) return true;
    // fontconfig's caches of the font folders.
    return path.find("/fontconfig/") != std::string::npos;
}

inline ResidentPages residentPages()
{
    ResidentPages pages;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps) return pages;
    char line[4096];
    std::string path;
    while (std::fgets(line, sizeof line, smaps)) {
        // A mapping's header: "start-end perms offset dev inode [path]"; its fields follow, each
        // a name with a colon ("Rss:    12 kB").
        const char* space = std::strchr(line, ' ');
        const char* dash = std::strchr(line, '-');
        if (space && dash && dash < space) {
            int fields = 0;
            const char* at = line;
            // The path is what follows the fifth field.
            while (*at && fields < 5) {
                while (*at == ' ') ++at;
                while (*at && *at != ' ' && *at != '\n') ++at;
                ++fields;
            }
            while (*at == ' ') ++at;
            path.assign(at, std::strcspn(at, "\n"));
            if (path.empty()) path = "[anon]";
            continue;
        }
        if (std::strncmp(line, "Rss:", 4) != 0) continue;
        const long long bytes = std::atoll(line + 4) * 1024;
        pages.byFile[path] += bytes;
        if (path.front() != '/')
            pages.own += bytes;
        else if (isFontFile(path))
            pages.fonts += bytes;
        else if (path.find(".so") != std::string::npos || path.find("/bin/") != std::string::npos ||
                 path.find("/bench/") != std::string::npos)
            pages.code += bytes;
        else
            pages.other += bytes;
    }
    std::fclose(smaps);
    return pages;
}

}  // namespace bench
