// iCE Draw: a header whose last column gives the width, cells as pairs of
// glyph and attribute where the pair 1, 0 starts a run, and the font and
// palette as the last bytes of the art. The reader is told how long the art
// is, so it knows where the cells end; it reads on past a full canvas to
// reach the palette.
#include "art/art_reader.h"

namespace {

constexpr std::size_t HEADER_BYTES = 12;  // 4, "1.4", x1, y1, x2, y2
constexpr int64_t FONT_BYTES = 4096;
constexpr int64_t PALETTE_BYTES = 48;

class IceDrawReader : public ArtReader {
public:
    explicit IceDrawReader(int64_t length) : length_(length) {}
    IceDrawReader(const IceDrawReader& other)
        : ArtReader(other), length_(other.length_), offset_(other.offset_), stage_(other.stage_),
          writer_(other.writer_), gather_(other.gather_), palette_gather_(other.palette_gather_),
          in_run_(other.in_run_) {
        if (other.cursor_) cursor_.emplace(*other.cursor_, *writer_);
    }

    Canvas so_far() override {
        if (cursor_) cursor_->done();
        IceDrawReader copy(*this);
        return copy.finish(false);
    }

    bool feed(const uint8_t* bytes, std::size_t length) override {
        const uint8_t* p = bytes;
        const uint8_t* const end = bytes + length;
        while (p < end) {
            const int64_t offset = offset_ + (p - bytes);
            switch (stage_) {
            case Stage::header: {
                const uint8_t* h = gather_.take(p, end, HEADER_BYTES);
                if (h == nullptr) break;
                const int width = (h[8] | h[9] << 8) + 1;
                const int64_t least = static_cast<int64_t>(HEADER_BYTES) + FONT_BYTES + PALETTE_BYTES;
                if (width > ART_MAX_FORMAT_WIDTH || length_ < least) {
                    stage_ = Stage::done;
                    break;
                }
                writer_.emplace(width);
                cursor_.emplace(*writer_);
                writer_->set_ice(true);
                writer_->set_font(16, 256);
                stage_ = Stage::cells;
                break;
            }
            case Stage::cells: {
                const int64_t cells_end = length_ - FONT_BYTES - PALETTE_BYTES;
                const uint8_t* stop = p + std::min<int64_t>(end - p, cells_end - offset);
                cells(p, stop);
                if (p == stop && offset_ + (p - bytes) == cells_end) {
                    if (gather_.holding() || in_run_) writer_->set_damaged();  // a pair or run cut short
                    stage_ = Stage::trailer;
                }
                break;
            }
            case Stage::trailer: {
                // The font, then the palette.
                const int64_t palette_at = length_ - PALETTE_BYTES;
                if (offset < palette_at) {
                    const int64_t n = std::min<int64_t>(end - p, palette_at - offset);
                    const int64_t in_font = offset - (palette_at - FONT_BYTES);
                    std::copy(p, p + n, writer_->font_bytes() + in_font);
                    p += n;
                    break;
                }
                const uint8_t* palette = palette_gather_.take(p, end, PALETTE_BYTES);
                if (palette == nullptr) break;
                writer_->set_palette(six_bit_palette(palette));
                stage_ = Stage::done;
                break;
            }
            case Stage::done: p = end; break;
            }
        }
        offset_ += static_cast<int64_t>(length);
        return stage_ != Stage::done;
    }

    Canvas finish(bool more_art) override {
        if (!writer_) {
            writer_.emplace(ART_DEFAULT_WIDTH);
            writer_->set_damaged();
        } else {
            if (cursor_) cursor_->done();
            // The art stopped before its palette: the bound cut it, or the
            // file is damaged.
            if (stage_ != Stage::done && more_art) writer_->set_cut();
            else if (stage_ != Stage::done) writer_->set_damaged();
        }
        return writer_->finish();
    }

private:
    enum class Stage : uint8_t { header, cells, trailer, done };

    void cells(const uint8_t*& p, const uint8_t* end) {
        while (p < end) {
            if (in_run_) {
                const uint8_t* run = gather_.take(p, end, 4);  // count, glyph, attribute
                if (run == nullptr) return;
                in_run_ = false;
                const int count = run[0] | run[1] << 8;
                const ScreenCell cell = make_cell(run[2], run[3]);
                for (int i = 0; i < count && !cursor_->full(); ++i) cursor_->put(cell);
                continue;
            }
            const uint8_t* pair = gather_.take(p, end, 2);
            if (pair == nullptr) return;
            if (pair[0] == 1 && pair[1] == 0) in_run_ = true;
            else if (!cursor_->full()) cursor_->put(make_cell(pair[0], pair[1]));
        }
    }

    int64_t length_;
    int64_t offset_ = 0;  // of the piece being fed, in the art
    Stage stage_ = Stage::header;
    std::optional<CanvasWriter> writer_;
    std::optional<CellCursor> cursor_;
    Gather gather_;
    Gather palette_gather_;
    bool in_run_ = false;
};

}  // namespace

std::unique_ptr<ArtReader> make_ice_draw_reader(int64_t length) { return std::make_unique<IceDrawReader>(length); }
