// The character sets by font name, and their glyphs checked against
// Python's codecs (an implementation other than the system's iconv the
// program uses) and, for each code page, its first and last glyph written
// out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "art/code_page.h"

namespace {

struct FontCase {
    const char* font;
    int code_page;
};

class FontName : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontName, CodePage) {
    const std::string font = GetParam().font;
    EXPECT_EQ(code_page_for_font(font), GetParam().code_page) << font;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FontName,
    ::testing::Values(FontCase{"IBM VGA", 437}, FontCase{"IBM EGA", 437}, FontCase{"IBM VGA50", 437},
                      FontCase{"IBM EGA43", 437}, FontCase{"IBM VGA 437", 437}, FontCase{"IBM VGA 850", 850},
                      FontCase{"IBM EGA 866", 866}, FontCase{"IBM VGA50 737", 737}, FontCase{"IBM VGA25G 869", 869},
                      FontCase{"IBM VGA 775", 775}, FontCase{"IBM VGA 852", 852}, FontCase{"IBM VGA 855", 855},
                      FontCase{"IBM VGA 857", 857}, FontCase{"IBM VGA 860", 860}, FontCase{"IBM VGA 861", 861},
                      FontCase{"IBM VGA 862", 862}, FontCase{"IBM VGA 863", 863}, FontCase{"IBM VGA 865", 865},
                      FontCase{"IBM VGA 1251", 437}, FontCase{"IBM VGA 851", 437}, FontCase{"IBM VGA 85O", 437},
                      FontCase{"IBM VGA 850   ", 850}, FontCase{"ibm vga 850", 437},
                      FontCase{"Amiga Topaz 1", CODE_PAGE_AMIGA}, FontCase{"Amiga Topaz 2+", CODE_PAGE_AMIGA},
                      FontCase{"Amiga P0T-NOoDLE", CODE_PAGE_AMIGA}, FontCase{"Amiga MicroKnight", CODE_PAGE_AMIGA},
                      FontCase{"Amiga mO'sOul", CODE_PAGE_AMIGA}, FontCase{"Amig", 437}, FontCase{"", 437},
                      FontCase{"\x01\x02\x1b[2J\x7f", 437}, FontCase{"850", 437}));

TEST(CodePage, NulEndsTheName) {
    EXPECT_EQ(code_page_for_font(std::string_view("IBM VGA 866\0\0\0\0\0 12", 22)), 866);
}

// First and last glyph of each code page's upper half: 0x80, or the first
// byte the code page defines, and 0xFF.
TEST(CodePage, FirstAndLastGlyphs) {
    const struct {
        int code_page;
        int first_byte;
        char32_t first, last;
    } table[] = {
        {737, 0x80, U'\u0391', U'\u00A0'}, {775, 0x80, U'\u0106', U'\u00A0'}, {850, 0x80, U'\u00C7', U'\u00A0'},
        {852, 0x80, U'\u00C7', U'\u00A0'}, {855, 0x80, U'\u0452', U'\u00A0'}, {857, 0x80, U'\u00C7', U'\u00A0'},
        {860, 0x80, U'\u00C7', U'\u00A0'}, {861, 0x80, U'\u00C7', U'\u00A0'}, {862, 0x80, U'\u05D0', U'\u00A0'},
        {863, 0x80, U'\u00C7', U'\u00A0'}, {865, 0x80, U'\u00C7', U'\u00A0'}, {866, 0x80, U'\u0410', U'\u00A0'},
        {869, 0x86, U'\u0386', U'\u00A0'},
    };
    for (const auto& c : table) {
        const auto glyphs = code_page_glyphs(c.code_page);
        EXPECT_EQ(glyphs[c.first_byte], c.first) << c.code_page;
        EXPECT_EQ(glyphs[0xFF], c.last) << c.code_page;
        // The lower half keeps its code page 437 glyphs.
        EXPECT_EQ(glyphs[0x01], U'\0') << c.code_page;
        EXPECT_EQ(glyphs[0x7F], U'\0') << c.code_page;
    }
    EXPECT_EQ(code_page_glyphs(869)[0x80], U' ');  // undefined in 869: a blank
}

TEST(CodePage, AmigaLatin1AndBlanks) {
    const auto glyphs = code_page_glyphs(CODE_PAGE_AMIGA);
    EXPECT_EQ(glyphs[0x00], U' ');
    EXPECT_EQ(glyphs[0x1F], U' ');
    EXPECT_EQ(glyphs[0x20], U' ');
    EXPECT_EQ(glyphs['A'], U'A');
    EXPECT_EQ(glyphs[0x7E], U'~');
    EXPECT_EQ(glyphs[0x7F], U' ');
    EXPECT_EQ(glyphs[0x9F], U' ');
    EXPECT_EQ(glyphs[0xA0], U'\u00A0');
    EXPECT_EQ(glyphs[0xE9], U'\u00E9');
    EXPECT_EQ(glyphs[0xFF], U'\u00FF');
}

TEST(CodePage, Cp437IsLeftAlone) {
    for (const char32_t glyph : code_page_glyphs(CODE_PAGE_437)) EXPECT_EQ(glyph, U'\0');
}

// Every byte from 128 to 255 of every code page, as Python decodes it (a
// byte it leaves undefined is a blank).
TEST(CodePage, AgreesWithPythonsCodecs) {
    const char* script =
        "python3 -c \""
        "import sys\n"
        "for cp in (737,775,850,852,855,857,860,861,862,863,865,866,869):\n"
        "  out=[]\n"
        "  for b in range(128,256):\n"
        "    try: out.append(ord(bytes([b]).decode('cp%d'%cp)))\n"
        "    except UnicodeDecodeError: out.append(32)\n"
        "  print(cp,*out)\n"
        "\" 2>/dev/null";
    FILE* python = ::popen(script, "r");
    ASSERT_NE(python, nullptr);
    int code_page = 0;
    int pages = 0;
    while (std::fscanf(python, "%d", &code_page) == 1) {
        const auto glyphs = code_page_glyphs(code_page);
        for (int b = 128; b < 256; ++b) {
            unsigned expected = 0;
            ASSERT_EQ(std::fscanf(python, "%u", &expected), 1);
            EXPECT_EQ(static_cast<unsigned>(glyphs[b]), expected) << "code page " << code_page << " byte " << b;
        }
        ++pages;
    }
    const int status = ::pclose(python);
    if (pages == 0 && status != 0) GTEST_SKIP() << "no python3 here";
    EXPECT_EQ(pages, 13);
}

}  // namespace
