// The key codes the viewer reads, as a PC keyboard delivers them: a plain
// key is its character code, an extended key 0 and then its scan code. The
// key table and the pager both name them from here, so they cannot disagree.
#pragma once

#include <cstdint>

namespace key_code {

enum : uint8_t {
    extended = 0,  // first code of an extended key
    backspace = 8,
    tab = 9,
    enter = 13,
    escape = 27,
    space = 32,
    rubout = 127,  // what most terminals send for Backspace

    // Plain character codes the key table names.
    upper_a = 'A', lower_a = 'a',
    upper_b = 'B', lower_b = 'b',
    upper_c = 'C', lower_c = 'c',
    upper_f = 'F', lower_f = 'f',
    upper_l = 'L', lower_l = 'l',
    upper_n = 'N', lower_n = 'n',
    upper_s = 'S', lower_s = 's',
    upper_u = 'U', lower_u = 'u',
    upper_v = 'V', lower_v = 'v',
    upper_w = 'W', lower_w = 'w',
    upper_z = 'Z', lower_z = 'z',
    lower_h = 'h', lower_q = 'q', lower_p = 'p',
    plus = '+', minus = '-',
    slash = '/', question_mark = '?',
    greater = '>', period = '.',
    less = '<', comma = ',',
    ctrl_l = 12,

    // Second codes of extended keys.
    f1 = 59,  // F1 to F10 are 59 to 68
    f10 = 68,
    home = 71,
    up = 72,
    page_up = 73,
    left = 75,
    right = 77,
    end = 79,
    down = 80,
    page_down = 81,
    insert = 82,
    del = 83,
    f11 = 133,
    f12 = 134,
};

}  // namespace key_code
