// Which of the scene's formats a file is, decided once when it is opened:
// its own signature, then its SAUCE record's type, then its name, then
// ANSI. The name wins over a character-type record, as editors often write
// one on files of the other formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "art/sauce.h"

enum class ArtFormat : uint8_t { ansi, binary, xbin, artworx, ice_draw, tundra, pcboard };

// Bytes of the file's start that the signatures need.
constexpr std::size_t ART_SIGNATURE_BYTES = 9;

// `head`: the first bytes of the file (fewer when it is shorter); `name`:
// the file's name, whose extension counts in either case.
ArtFormat detect_format(const uint8_t* head, std::size_t length, const Sauce& sauce, std::string_view name);

// A binary screen's width: twice the record's file type when the record is
// of binary text and gives one, else 160.
int binary_screen_width(const Sauce& sauce);
