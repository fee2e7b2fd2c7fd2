// The loader only counts and cuts: what a byte means is the format's
// reader's business, so feeding a file in pieces of any size builds the
// same canvas as feeding it whole.
#include "art/art_loader.h"

#include <algorithm>

namespace {

constexpr uint8_t SUB = 26;

}  // namespace

ArtSettings art_settings(int fd, const FileKind& kind, std::optional<bool> ice) {
    ArtSettings settings;
    settings.sauce = kind.sauce;
    settings.format = kind.format;
    settings.ice = ice;
    int64_t art_end = kind.size - kind.sauce.trailer_bytes();
    const bool text = kind.format == ArtFormat::ansi || kind.format == ArtFormat::pcboard;
    // One SUB before the record is the end of the file's data, not a cell.
    uint8_t last = 0;
    if (!text && kind.sauce.present && art_end > 0 && read_file_at(fd, &last, 1, art_end - 1) == 1 && last == SUB)
        --art_end;
    settings.length = std::max<int64_t>(0, art_end);
    return settings;
}

ArtLoader::ArtLoader(const ArtSettings& settings)
    : reader_(make_art_reader(settings)), limit_(std::min(settings.length, ART_MAX_BYTES)) {}

bool ArtLoader::feed(const uint8_t* bytes, std::size_t length) {
    const std::size_t taken = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(length), limit_ - fed_));
    if (going_ && taken > 0) going_ = reader_->feed(bytes, taken);
    fed_ += static_cast<int64_t>(taken);
    return going_ && fed_ < limit_;
}
