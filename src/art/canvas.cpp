// The canvas and its writer: rows kept in blocks made on first use, wide
// rows kept as spans while they are built, and the cells' own colours.
#include "art/canvas.h"

#include <algorithm>

#include "common/pc_colours.h"

// Every write goes through select(), which finds or makes the row's block and keeps pointers to
// its cells, span and colours, so more cells on that row skip the lookup. A row of 32 columns or
// more leaves its cells unfilled outside its RowSpan, and finish() has materialise() fill them in
// before the canvas is moved out. The bits in written_rows_ say which rows were touched since the
// last clear; clear() resets just those, and finish() drops blocks that have none. Cell colours
// run alongside as 16-bit indexes into one table, where 0 means that the attribute decides.
const Palette VGA_PALETTE = [] {
    Palette palette{};
    for (int colour = 0; colour < 16; ++colour) palette[colour] = VGA_RGB[colour];
    return palette;
}();

// With 80 columns, row 130 is row 2 of block 2, so its cells start at offset 160. A negative row
// has to be turned away before `block` is used as an index.
const ScreenCell* Canvas::row(int32_t row) const {
    const std::size_t block = static_cast<std::size_t>(row / BLOCK_ROWS);
    if (row < 0 || block >= blocks_.size() || !blocks_[block]) return nullptr;
    return blocks_[block].get() + static_cast<std::size_t>(row % BLOCK_ROWS) * width_;
}

// Rows have no colours either when the writer never kept cell colours, as colour_blocks_ is then
// empty.
const uint16_t* Canvas::colour_row(int32_t row) const {
    const std::size_t block = static_cast<std::size_t>(row / BLOCK_ROWS);
    if (row < 0 || block >= colour_blocks_.size() || !colour_blocks_[block]) return nullptr;
    return colour_blocks_[block].get() + static_cast<std::size_t>(row % BLOCK_ROWS) * width_;
}

void reduce_to_vga(Canvas& canvas) {
    canvas.colour_blocks_.clear();
    canvas.cell_colours_.clear();
    if (const Palette* palette = canvas.palette()) {
        uint8_t nearest[16];
        // The 16 answers are worked out once, so each cell costs two lookups and no colour search.
        for (int i = 0; i < 16; ++i) nearest[i] = static_cast<uint8_t>(nearest_vga((*palette)[i]));
        const std::size_t count = static_cast<std::size_t>(Canvas::BLOCK_ROWS) * canvas.width_;
        for (auto& block : canvas.blocks_) {
            if (!block) continue;
            for (ScreenCell* cell = block.get(); cell != block.get() + count; ++cell) {
                // The high four bits are the background, the low four the foreground: with
                // nearest[1] = 4 and nearest[14] = 7, attribute 0x1E becomes 0x47.
                const uint8_t attr = cell_attr(*cell);
                *cell = make_cell(cell_char(*cell), static_cast<uint8_t>(nearest[attr >> 4] << 4 | nearest[attr & 15]));
            }
        }
    }
    // From here palette() gives nullptr, so a second call leaves the attributes alone and does not
    // map them twice.
    canvas.has_palette_ = false;
}

// Unlike row(), this takes any position: one outside the canvas's width or blocks reads as
// undrawn.
ScreenCell Canvas::cell(int32_t row, int column) const {
    const ScreenCell* cells = this->row(row);
    return cells != nullptr && column >= 0 && column < width_ ? cells[column] : ART_UNDRAWN;
}

// The width is clamped first, as the other limits come from it and it must not be 0 in the
// division. 80 columns keep 100000 rows, 4096 keep 1953.
CanvasWriter::CanvasWriter(int width) {
    canvas_.width_ = std::clamp(width, 1, ART_MAX_FORMAT_WIDTH);
    lazy_ = canvas_.width_ >= LAZY_WIDTH;
    row_limit_ = ART_MAX_CELLS / canvas_.width_;
}

namespace {

// `count` is the number of elements in one block, which differs between cells and spans. Blocks
// never made stay null in the copy.
template <typename T>
std::vector<std::unique_ptr<T[]>> copy_blocks(const std::vector<std::unique_ptr<T[]>>& blocks, std::size_t count) {
    std::vector<std::unique_ptr<T[]>> copy(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!blocks[i]) continue;
        copy[i].reset(new T[count]);
        std::copy(blocks[i].get(), blocks[i].get() + count, copy[i].get());
    }
    return copy;
}

}  // namespace

// The row selected is not carried over: the copy selects its own rows
// afresh, so no pointer into the other's blocks remains.
CanvasWriter::CanvasWriter(const CanvasWriter& other)
    : lazy_(other.lazy_), row_limit_(other.row_limit_), lowest_(other.lowest_),
      written_rows_(other.written_rows_), written_blocks_(other.written_blocks_),
      rows_at_least_(other.rows_at_least_), cell_colours_(other.cell_colours_), colour_slots_(other.colour_slots_),
      last_colours_(other.last_colours_), last_index_(other.last_index_) {
    // The window set by follow() is not taken over either: the copy starts without one.
    const Canvas& from = other.canvas_;
    const std::size_t count = static_cast<std::size_t>(Canvas::BLOCK_ROWS) * from.width_;
    canvas_.width_ = from.width_;
    canvas_.rows_ = from.rows_;
    canvas_.ice_ = from.ice_;
    canvas_.cut_ = from.cut_;
    canvas_.format_ = from.format_;
    canvas_.damaged_ = from.damaged_;
    canvas_.code_page_ = from.code_page_;
    canvas_.has_palette_ = from.has_palette_;
    canvas_.palette_ = from.palette_;
    canvas_.blocks_ = copy_blocks(from.blocks_, count);
    canvas_.colour_blocks_ = copy_blocks(from.colour_blocks_, count);
    canvas_.cell_colours_ = from.cell_colours_;
    // Spans are one a row, not one a cell, hence the smaller count. Narrow canvases have none to
    // copy.
    spans_ = copy_blocks(other.spans_, Canvas::BLOCK_ROWS);
    // The font goes on filling in the other: this one keeps its bytes so far.
    if (other.font_) {
        font_ = std::make_shared<ArtFont>(*other.font_);
        canvas_.font_ = font_;
    }
}

// Makes `row` the current row and marks it written. On false the row selected before stays
// selected. `row` must not be negative, as only the upper end is tested.
bool CanvasWriter::select(int64_t row) {
    if (row >= row_limit_) {
        canvas_.cut_ = true;
        return false;
    }
    // Every cell drawn or erased on another row than the last comes here.
    if (follow_rows_ > 0) follow_top_ = std::clamp(follow_top_, row - follow_rows_ + 1, row);
    const std::size_t block = static_cast<std::size_t>(row / Canvas::BLOCK_ROWS);
    const int in_block = static_cast<int>(row % Canvas::BLOCK_ROWS);
    const std::size_t width = static_cast<std::size_t>(canvas_.width_);
    // These vectors grow together, so one block index fits them all. A jump far down adds null
    // entries for the blocks between, not their cells.
    if (block >= canvas_.blocks_.size()) {
        canvas_.blocks_.resize(block + 1);
        written_rows_.resize(block + 1);
        if (lazy_) spans_.resize(block + 1);
        if (cell_colours_) canvas_.colour_blocks_.resize(block + 1);
    }
    // Taken after the resize, which may move the vector's entries and would leave an earlier
    // reference dangling.
    auto& cells = canvas_.blocks_[block];
    const std::size_t count = Canvas::BLOCK_ROWS * width;
    if (!cells) {
        // A wide block's cells are written out from the spans at the end.
        cells.reset(new ScreenCell[count]);
        // A new RowSpan is empty with ATTR_TEXT blanks on both sides, which reads as an undrawn
        // row.
        if (lazy_) spans_[block].reset(new RowSpan[Canvas::BLOCK_ROWS]);
        else std::fill(cells.get(), cells.get() + count, ART_UNDRAWN);
    }
    // Tested apart from the cells, since a block may have been made before keep_cell_colours().
    // The parentheses zero the indexes, so untouched cells show by their attribute.
    if (cell_colours_ && !canvas_.colour_blocks_[block]) canvas_.colour_blocks_[block].reset(new uint16_t[count]());
    // Must come before the bit is set: the word is 0 only on the block's first row since a clear,
    // so each block is listed once.
    if (written_rows_[block] == 0) written_blocks_.push_back(static_cast<uint32_t>(block));
    written_rows_[block] |= uint64_t{1} << in_block;
    lowest_ = std::max(lowest_, row);
    row_ = row;
    cells_ = cells.get() + in_block * width;
    span_ = lazy_ ? &spans_[block][in_block] : nullptr;
    if (cell_colours_) colours_ = canvas_.colour_blocks_[block].get() + in_block * width;
    return true;
}

// Makes `column` the span's end or a cell within it, writing out the
// blanks between; a span of nothing between equal blanks just moves.
void CanvasWriter::widen_span(int column) {
    RowSpan& s = *span_;
    if (column >= s.lo && column <= s.hi) return;
    // With differing blanks even an empty span marks where one ends and the other begins, so it
    // may not simply move.
    if (s.lo == s.hi && s.left == s.right && s.left_colours == s.right_colours) {
        s.lo = s.hi = static_cast<uint16_t>(column);
    } else if (column > s.hi) {
        // `hi` is one past the last written cell. With a span of 5 to 10 and column 14, cells 10
        // to 13 become blanks and `hi` 14; written_to(15) then takes in the new cell.
        std::fill(cells_ + s.hi, cells_ + column, make_cell(' ', s.right));
        if (colours_ != nullptr) std::fill(colours_ + s.hi, colours_ + column, s.right_colours);
        s.hi = static_cast<uint16_t>(column);
    } else {
        // The fill includes `column` itself, so the span holds no unset cell even before the
        // caller writes there.
        std::fill(cells_ + column, cells_ + s.lo, make_cell(' ', s.left));
        if (colours_ != nullptr) std::fill(colours_ + column, colours_ + s.lo, s.left_colours);
        s.lo = static_cast<uint16_t>(column);
    }
}

// The slow path of row_from(): another row, or a column outside the span. The span is widened
// after select(), which points span_ at the right row.
ScreenCell* CanvasWriter::row_from_elsewhere(int64_t row, int column) {
    if (row != row_ && !select(row)) return nullptr;
    if (lazy_) widen_span(column);
    return cells_;
}

// A cell past the kept rows is dropped and the canvas marked cut.
void CanvasWriter::put(int64_t row, int column, ScreenCell cell) {
    ScreenCell* cells = row_from(row, column);
    if (cells == nullptr) return;
    cells[column] = cell;
    written_to(column + 1);
}

void CanvasWriter::keep_cell_colours() {
    if (cell_colours_) return;
    cell_colours_ = true;
    canvas_.colour_blocks_.resize(canvas_.blocks_.size());
    // Real colours therefore start at index 1. The table is no longer empty, which alone makes
    // CellLook::pc_cells() false.
    canvas_.cell_colours_.assign(1, CellRgb{0, 0});
    row_ = -1;  // the next row asked for gets its colours
}

// Remembers the last answer, so a run of cells in the same colours skips the hash.
// keep_cell_colours() has to come first, or the first colour met would get index 0.
uint16_t CanvasWriter::colour_index(const CellRgb& colours) {
    if (colours == last_colours_) return last_index_;
    last_colours_ = colours;
    last_index_ = colour_index_of(colours);
    return last_index_;
}

namespace {

constexpr uint64_t COLOUR_KEY_BITS = (uint64_t{1} << 48) - 1;

// Foreground 0xAA5500 on background 0x0000AA gives 0xAA55000000AA. The top byte of each colour is
// dropped, leaving 16 bits of the slot for the index.
uint64_t colour_key(const CellRgb& colours) {
    return static_cast<uint64_t>(colours.foreground & 0xFFFFFF) << 24 | (colours.background & 0xFFFFFF);
}

}  // namespace

// The slot holding `key`, or the empty one where it would go.
std::size_t CanvasWriter::colour_slot(uint64_t key) const {
    // Works as a mask because the table's size is a power of two: 1024, then doubled.
    const std::size_t mask = colour_slots_.size() - 1;
    uint64_t hash = key * 0x9E3779B97F4A7C15ull;
    // The product's low bits depend on the background alone. Folding the high half in lets the
    // foreground choose the slot too.
    hash ^= hash >> 32;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (colour_slots_[slot] != 0 && (colour_slots_[slot] & COLOUR_KEY_BITS) != key) slot = (slot + 1) & mask;
    return slot;
}

uint16_t CanvasWriter::colour_index_of(const CellRgb& colours) {
    const uint64_t key = colour_key(colours);
    // Entry 0 counts towards the size, so the last index given is 65535, which still fits 16 bits.
    const bool full = canvas_.cell_colours_.size() > ART_MAX_CELL_COLOURS;
    // Kept at most half full, so a search ends soon.
    if (!full && canvas_.cell_colours_.size() * 2 >= colour_slots_.size()) {
        // Slots depend on the table's size, so every colour is placed afresh: at 512 entries the
        // table goes from 1024 slots to 2048.
        colour_slots_.assign(colour_slots_.empty() ? 1024 : colour_slots_.size() * 2, 0);
        for (std::size_t index = 1; index < canvas_.cell_colours_.size(); ++index) {
            const uint64_t met = colour_key(canvas_.cell_colours_[index]);
            colour_slots_[colour_slot(met)] = met | static_cast<uint64_t>(index) << 48;
        }
    }
    // Looked up after any rebuild, which would make an earlier slot wrong.
    const std::size_t slot = colour_slot(key);
    if (colour_slots_[slot] != 0) return static_cast<uint16_t>(colour_slots_[slot] >> 48);
    // Once the table is full, colours already met keep their index and new ones fall back to the
    // attribute.
    if (full) return 0;
    const auto index = static_cast<uint16_t>(canvas_.cell_colours_.size());
    canvas_.cell_colours_.push_back(colours);
    colour_slots_[slot] = key | static_cast<uint64_t>(index) << 48;
    return index;
}

// Makes no blocks: finish() takes the larger of this and the rows drawn. A later call replaces the
// number, and clear() leaves it.
void CanvasWriter::set_rows(int64_t rows) {
    if (rows > row_limit_) {
        canvas_.cut_ = true;
        rows = row_limit_;
    }
    rows_at_least_ = std::max<int64_t>(1, rows);
}

void CanvasWriter::erase(int64_t row, int first, int last, uint8_t attr, uint16_t colours) {
    const int W = canvas_.width_;
    last = std::min(last, W - 1);
    // Comes before the test for an empty range, so that the row still counts as drawn on.
    if (row != row_ && !select(row)) return;
    if (first > last) return;
    if (!lazy_) {
        std::fill(cells_ + first, cells_ + last + 1, make_cell(' ', attr));
        if (colours_ != nullptr) std::fill(colours_ + first, colours_ + last + 1, colours);
        return;
    }
    RowSpan& s = *span_;
    const auto at = [](int column) { return static_cast<uint16_t>(column); };
    if (first == 0 && last == W - 1) {
        // No cell is touched: the empty span makes the whole row one blank, whatever the cells
        // hold.
        s = RowSpan{0, 0, attr, attr, colours, colours};
    } else if (last == W - 1) {
        // What lies before `first` stays: the left blank, the span's start.
        if (first > s.hi) {
            // The cells from the span to `first` were blanks in the old `right`, which is about to
            // be replaced, so they are written out now. With a span of 2 to 5 and `first` 20,
            // these are cells 5 to 19.
            std::fill(cells_ + s.hi, cells_ + first, make_cell(' ', s.right));
            if (colours_ != nullptr) std::fill(colours_ + s.hi, colours_ + first, s.right_colours);
        }
        // The whole span is erased here: 10 to 30 with `first` 4 becomes an empty span at 4, with
        // cells 0 to 3 still the left blank.
        if (first <= s.lo) s.lo = at(first);
        s.hi = at(first);
        s.right = attr;
        s.right_colours = colours;
    } else {
        const int end = last + 1;
        if (end < s.lo) {
            // The mirror case: cells between the erased part and the span still show the old
            // `left` and are written out before it changes.
            std::fill(cells_ + end, cells_ + s.lo, make_cell(' ', s.left));
            if (colours_ != nullptr) std::fill(colours_ + end, colours_ + s.lo, s.left_colours);
        }
        // Erasing 0 to 39 over a span of 10 to 30 empties it at 40, and the cells from 40 on stay
        // the right blank.
        if (end >= s.hi) s.hi = at(end);
        s.lo = at(end);
        s.left = attr;
        s.left_colours = colours;
    }
}

void CanvasWriter::clear() {
    const std::size_t width = static_cast<std::size_t>(canvas_.width_);
    for (const uint32_t block : written_blocks_) {
        // Each turn takes the lowest set bit and then removes it: 0x28 visits rows 3 and 5. The
        // loop ends at 0, for which __builtin_ctzll is undefined.
        for (uint64_t rows = written_rows_[block]; rows != 0; rows &= rows - 1) {
            const int in_block = __builtin_ctzll(rows);
            if (lazy_) {
                spans_[block][in_block] = RowSpan{};
            } else {
                ScreenCell* cells = canvas_.blocks_[block].get() + in_block * width;
                std::fill(cells, cells + width, ART_UNDRAWN);
            }
            // The colour block may be missing when the block was last selected before
            // keep_cell_colours().
            if (cell_colours_ && canvas_.colour_blocks_[block]) {
                uint16_t* colours = canvas_.colour_blocks_[block].get() + in_block * width;
                std::fill(colours, colours + width, uint16_t{0});
            }
        }
        written_rows_[block] = 0;
    }
    // The blocks themselves stay allocated for the next drawing.
    written_blocks_.clear();
    lowest_ = -1;
    // Forces the next write through select(). Otherwise it could go to the remembered row with its
    // written bit unset, and finish() would drop the block.
    row_ = -1;
    follow_top_ = 0;
}

// The blanks on either side of each span written out, so every row reads
// whole.
void CanvasWriter::materialise(std::size_t block) {
    const std::size_t width = static_cast<std::size_t>(canvas_.width_);
    ScreenCell* cells = canvas_.blocks_[block].get();
    uint16_t* colours = cell_colours_ ? canvas_.colour_blocks_[block].get() : nullptr;
    // Goes over all 64 rows, as the unwritten ones in a used block must read as undrawn too. A
    // span of 5 to 10 in 80 columns fills cells 0 to 4 and 10 to 79.
    for (int in_block = 0; in_block < Canvas::BLOCK_ROWS; ++in_block, cells += width) {
        const RowSpan& s = spans_[block][in_block];
        std::fill(cells, cells + s.lo, make_cell(' ', s.left));
        std::fill(cells + s.hi, cells + width, make_cell(' ', s.right));
        if (colours != nullptr) {
            std::fill(colours, colours + s.lo, s.left_colours);
            std::fill(colours + s.hi, colours + width, s.right_colours);
            colours += width;
        }
    }
}

Canvas CanvasWriter::finish() {
    for (std::size_t block = 0; block < canvas_.blocks_.size(); ++block) {
        if (!canvas_.blocks_[block]) continue;
        // A block nothing was written on since the last clear holds only
        // undrawn cells: it goes.
        if (written_rows_[block] == 0) {
            canvas_.blocks_[block].reset();
            if (cell_colours_) canvas_.colour_blocks_[block].reset();
        } else if (lazy_) {
            materialise(block);
        }
    }
    spans_.clear();
    // With nothing drawn `lowest_` is -1, so the minimum, at least 1, decides. The row limit keeps
    // the result within 32 bits.
    canvas_.rows_ = static_cast<int32_t>(std::max(lowest_ + 1, rows_at_least_));
    row_ = -1;
    // A member is not moved on return by itself, and the canvas's unique_ptr blocks cannot be
    // copied. The writer has no canvas left to write to afterwards.
    return std::move(canvas_);
}
