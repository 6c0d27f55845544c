// The image loaders' fuzzing harnesses over their seeds and former crashes.
#include "fuzz/fuzz_replay.h"

SKY_FUZZ_REPLAY(fuzz_replay_case{"png", fuzz_png}, fuzz_replay_case{"bmp", fuzz_bmp});
