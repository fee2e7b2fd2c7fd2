// A name that exists but is no regular file is refused before it is opened:
// opening a FIFO would block and opening a device may act on it. The stream
// is handed the new file only once it is known to be viewable, so a refusal
// leaves the file being viewed as it was.
#include "app/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "view/line_stream.h"

OpenResult open_file(const std::string& name, LineStream& stream) {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return OpenResult::not_found;
    if (!S_ISREG(st.st_mode)) return OpenResult::not_regular;
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return OpenResult::not_found;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenResult::not_regular;
    }
    return stream.adopt(fd) ? OpenResult::opened : OpenResult::no_memory;
}

const char* display_name(const std::string& name) {
    std::size_t cut = name.find_last_of("/\\");
    return name.c_str() + (cut == std::string::npos ? 0 : cut + 1);
}
