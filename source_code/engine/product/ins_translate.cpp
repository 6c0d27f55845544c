/*
 * Passes a text to the installed lookup, or returns it unchanged while none is set.
 */
#include "engine/product/ins_translate.h"

ins_translate_fn_t ins_translate_fn = nullptr;

std::string ins_translate(const std::string& english) { return ins_translate_fn ? ins_translate_fn(english) : english; }
