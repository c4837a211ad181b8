#pragma once

#include "data/key_derivation.h"

namespace korimo::testing {

// What a key of a passphrase costs in a test process and in the programs the tests start beside
// it (test_main.cpp, db_peer, the kill test's child): Argon2id's least, 8 KiB for each of its
// 4 lanes and one pass. A file keyed in one of them opens in the others.
inline constexpr Argon2Cost kTestPassphraseCost{32, 1, 4};

} // namespace korimo::testing
