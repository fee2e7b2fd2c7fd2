// XBin: a header with the canvas's size and flags, then its own palette
// and font when the flags say so, then the cells, plain or in runs. The
// canvas is made once the header has given its width; it has the header's
// height in rows however many cells follow.
#include "art/art_reader.h"

namespace {

constexpr std::size_t HEADER_BYTES = 11;  // "XBIN", 26, width, height, font height, flags
constexpr uint8_t HAS_PALETTE = 1, HAS_FONT = 2, COMPRESSED = 4, FONT_512 = 16;
constexpr uint8_t SUB = 26;

class XbinReader : public ArtReader {
public:
    XbinReader() = default;
    XbinReader(const XbinReader& other)
        : ArtReader(other), writer_(other.writer_), stage_(other.stage_), gather_(other.gather_), skip_(other.skip_),
          font_read_(other.font_read_), total_(other.total_), cells_(other.cells_), compressed_(other.compressed_),
          part_(other.part_), kind_(other.kind_), left_(other.left_),
          glyph_(other.glyph_), attr_(other.attr_) {
        if (other.cursor_) cursor_.emplace(*other.cursor_, *writer_);
    }

    Canvas so_far() override {
        if (cursor_) cursor_->done();
        XbinReader copy(*this);
        return copy.finish(false);
    }

    bool feed(const uint8_t* bytes, std::size_t length) override {
        const uint8_t* p = bytes;
        const uint8_t* const end = bytes + length;
        while (p < end) {
            switch (stage_) {
            case Stage::header:
                if (!take_header(p, end)) return stage_ != Stage::done;
                break;
            case Stage::palette: {
                const uint8_t* palette = gather_.take(p, end, 48);
                if (palette == nullptr) return true;
                writer_->set_palette(six_bit_palette(palette));
                stage_ = skip_ > 0 ? Stage::font : Stage::cells;
                break;
            }
            case Stage::font: {
                const int64_t n = std::min<int64_t>(end - p, skip_);
                std::copy(p, p + n, writer_->font_bytes() + font_read_);
                font_read_ += n;
                p += n;
                skip_ -= n;
                if (skip_ == 0) stage_ = Stage::cells;
                break;
            }
            case Stage::cells:
                if (!(compressed_ ? runs(p, end) : pairs(p, end))) {
                    stage_ = Stage::done;
                    return false;
                }
                break;
            case Stage::done: return false;
            }
        }
        return stage_ != Stage::done;
    }

    Canvas finish(bool more_art) override {
        if (!writer_) {
            writer_.emplace(ART_DEFAULT_WIDTH);  // the header never came whole
            writer_->set_damaged();
        }
        if (cursor_) cursor_->done();
        // Cells missing, or a run cut short, unless the rows below the kept
        // ones were not wanted anyway.
        const bool short_of_cells = cells_ < total_ || gather_.holding() || part_ != Part::head;
        if (short_of_cells && !(cursor_ && cursor_->full())) writer_->set_damaged();
        if (more_art && cells_ < total_) writer_->set_cut();
        return writer_->finish();
    }

private:
    enum class Stage : uint8_t { header, palette, font, cells, done };
    // Where a run stands: its first byte to come, the glyph or attribute
    // it repeats, or its cells.
    enum class Part : uint8_t { head, fixed, cells };

    bool take_header(const uint8_t*& p, const uint8_t* end) {
        const uint8_t* h = gather_.take(p, end, HEADER_BYTES);
        if (h == nullptr) return false;
        const int width = h[5] | h[6] << 8;
        const int64_t height = h[7] | h[8] << 8;
        const int font_height = h[9] == 0 ? 16 : h[9];
        const uint8_t flags = h[10];
        if (width < 1 || width > ART_MAX_FORMAT_WIDTH) {
            writer_.emplace(ART_DEFAULT_WIDTH);
            cursor_.emplace(*writer_);
            writer_->set_damaged();
            stage_ = Stage::done;
            return false;
        }
        writer_.emplace(width);
        cursor_.emplace(*writer_);
        writer_->set_ice(true);  // backgrounds take all 16, whatever the flags say
        writer_->set_rows(height);
        total_ = width * height;
        compressed_ = (flags & COMPRESSED) != 0;
        // With 512 glyphs attribute bit 3 picks the second 256 and still
        // brightens the foreground, as on the VGA: the attribute is kept
        // whole, so the cell also says which glyph of the font it shows.
        if ((flags & HAS_FONT) != 0) {
            const int glyphs = (flags & FONT_512) != 0 ? 512 : 256;
            skip_ = int64_t{font_height} * glyphs;
            writer_->set_font(font_height, glyphs);
        }
        stage_ = (flags & HAS_PALETTE) != 0 ? Stage::palette : skip_ > 0 ? Stage::font : Stage::cells;
        return true;
    }

    // False once no more cells are wanted: a cell past the canvas (the
    // file is damaged), or one on a row below the kept ones.
    bool put(uint8_t glyph, uint8_t attr) {
        if (cells_ == total_) {
            writer_->set_damaged();
            return false;
        }
        ++cells_;
        return cursor_->put(make_cell(glyph, attr));
    }

    // Plain cells end with the canvas; what follows them is not read.
    bool pairs(const uint8_t*& p, const uint8_t* end) {
        if (gather_.holding()) {
            const uint8_t* pair = gather_.take(p, end, 2);
            if (pair == nullptr) return true;
            if (!put(pair[0], pair[1])) return false;
        }
        for (; end - p >= 2 && cells_ < total_; p += 2)
            if (!put(p[0], p[1])) return false;
        if (cells_ == total_) return false;
        if (p < end) gather_.take(p, end, 2);
        return true;
    }

    // Runs are read to the end of the art: one past the canvas is damage,
    // a SUB once the canvas is full the end of the cells.
    bool runs(const uint8_t*& p, const uint8_t* end) {
        while (p < end) {
            switch (part_) {
            case Part::head:
                if (cells_ == total_) {
                    // Editors pad the cells with a SUB and NULs after the
                    // last run: the end of the cells, not a run past the
                    // canvas.
                    if (*p != SUB) writer_->set_damaged();
                    return false;
                }
                kind_ = *p >> 6;
                left_ = (*p & 63) + 1;
                ++p;
                part_ = kind_ == 0 ? Part::cells : Part::fixed;
                break;
            case Part::fixed: {
                const uint8_t* fixed = gather_.take(p, end, kind_ == 3 ? 2 : 1);
                if (fixed == nullptr) return true;
                glyph_ = fixed[0];
                attr_ = kind_ == 3 ? fixed[1] : fixed[0];
                part_ = Part::cells;
                if (kind_ == 3) {
                    part_ = Part::head;
                    for (; left_ > 0; --left_)
                        if (!put(glyph_, attr_)) return false;
                }
                break;
            }
            case Part::cells:
                if (kind_ == 0) {
                    const uint8_t* pair = gather_.take(p, end, 2);
                    if (pair == nullptr) return true;
                    if (--left_ == 0) part_ = Part::head;
                    if (!put(pair[0], pair[1])) return false;
                } else {
                    const uint8_t b = *p++;
                    if (--left_ == 0) part_ = Part::head;
                    if (!(kind_ == 1 ? put(glyph_, b) : put(b, attr_))) return false;
                }
                break;
            }
        }
        return true;
    }

    std::optional<CanvasWriter> writer_;
    std::optional<CellCursor> cursor_;
    Stage stage_ = Stage::header;
    Gather gather_;
    int64_t skip_ = 0;  // bytes of the font still to come
    int64_t font_read_ = 0;
    int64_t total_ = 0;  // width x height cells
    int64_t cells_ = 0;  // of them read
    bool compressed_ = false;
    Part part_ = Part::head;
    int kind_ = 0;
    int left_ = 0;  // cells of the run still to come
    uint8_t glyph_ = 0, attr_ = 0;
};

}  // namespace

std::unique_ptr<ArtReader> make_xbin_reader() { return std::make_unique<XbinReader>(); }
