// The readers' and the decompressor's fuzzing harnesses over their seeds and former crashes.
#include "fuzz/fuzz_replay.h"

SKY_FUZZ_REPLAY(fuzz_replay_case{"manifest", fuzz_manifest}, fuzz_replay_case{"server_list", fuzz_server_list},
                fuzz_replay_case{"dvd_description", fuzz_dvd_description},
                fuzz_replay_case{"zip_memory", fuzz_zip_memory}, fuzz_replay_case{"decompress", fuzz_decompress},
                fuzz_replay_case{"prefs_cmdline", fuzz_prefs_cmdline},
                fuzz_replay_case{"translation", fuzz_translation},
                fuzz_replay_case{"release_signature", fuzz_release_signature});
