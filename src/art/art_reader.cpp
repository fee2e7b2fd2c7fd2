// Each format's width and colour mode, from its record where the format
// takes them from there; every canvas is marked with its format and, when
// it has no font of its own, the record's code page.
#include "art/art_reader.h"

#include "art/ansi_reader.h"

namespace {

constexpr uint8_t ICE_COLOURS = 1;  // bit 0 of the record's flags

// The canvas marked with what the file says beyond its cells.
class MarkedReader : public ArtReader {
public:
    MarkedReader(std::unique_ptr<ArtReader> reader, ArtFormat format, int code_page)
        : reader_(std::move(reader)), format_(format), code_page_(code_page) {}
    bool feed(const uint8_t* bytes, std::size_t length) override { return reader_->feed(bytes, length); }
    Canvas so_far() override {
        // Marked here as well as in finish(), so a canvas taken midway carries the same format and
        // code page as the final one.
        Canvas canvas = reader_->so_far();
        mark(canvas);
        return canvas;
    }
    Canvas finish(bool more_art) override {
        Canvas canvas = reader_->finish(more_art);
        mark(canvas);
        return canvas;
    }
    void follow(int rows) override { reader_->follow(rows); }
    int64_t followed_top() const override { return reader_->followed_top(); }

private:
    void mark(Canvas& canvas) const {
        // The record's code page holds only for a canvas without its own font; one that has a font
        // is marked as 437 whatever the record names.
        CanvasWriter::mark(canvas, format_, canvas.own_font() ? CODE_PAGE_437 : code_page_);
    }

    std::unique_ptr<ArtReader> reader_;
    ArtFormat format_;
    int code_page_;
};

}  // namespace

std::unique_ptr<ArtReader> make_art_reader(const ArtSettings& settings) {
    const Sauce& sauce = settings.sauce;
    // Used for binary screens only; ANSI takes sauce.ice instead.
    const bool record_ice = sauce.present && (sauce.flags & ICE_COLOURS) != 0;
    std::unique_ptr<ArtReader> reader;
    // Each format needs a case: reader starts null, and MarkedReader calls through it unchecked.
    switch (settings.format) {
    case ArtFormat::ansi:
        // The width goes in as it is, since CanvasBuilder clamps it to 1 to ART_MAX_WIDTH.
        reader = std::make_unique<CanvasBuilder>(sauce.width, settings.ice.value_or(sauce.ice));
        break;
    // iCE is fixed on, so settings.ice has no effect here; the second true turns on the "@" codes.
    case ArtFormat::pcboard: reader = std::make_unique<CanvasBuilder>(ART_DEFAULT_WIDTH, true, true); break;
    case ArtFormat::binary:
        reader = make_pc_screen_reader(binary_screen_width(sauce), settings.ice.value_or(record_ice), false);
        break;
    case ArtFormat::artworx: reader = make_pc_screen_reader(ART_DEFAULT_WIDTH, true, true); break;
    case ArtFormat::xbin: reader = make_xbin_reader(); break;
    // This reader needs the art's length before the first byte, so settings.length must be final
    // by now.
    case ArtFormat::ice_draw: reader = make_ice_draw_reader(settings.length); break;
    case ArtFormat::tundra: {
        // A width out of range is replaced by the default, not clamped: 0 gives ART_DEFAULT_WIDTH,
        // not 1.
        const int width = sauce.present && sauce.width_field >= 1 && sauce.width_field <= ART_MAX_FORMAT_WIDTH
                              ? sauce.width_field
                              : ART_DEFAULT_WIDTH;
        reader = make_tundra_reader(width);
        break;
    }
    }
    const int code_page = sauce.present ? code_page_for_font(std::string_view(sauce.font)) : CODE_PAGE_437;
    return std::make_unique<MarkedReader>(std::move(reader), settings.format, code_page);
}

Canvas read_art(const uint8_t* art, std::size_t length, const ArtSettings& settings) {
    ArtSettings whole = settings;
    // The length of the buffer replaces the caller's, so a reader built from it matches the bytes
    // fed. No ArtLoader is involved, so its byte bound does not apply.
    whole.length = static_cast<int64_t>(length);
    const std::unique_ptr<ArtReader> reader = make_art_reader(whole);
    reader->feed(art, length);
    return reader->finish(false);
}
