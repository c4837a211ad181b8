#pragma once

// The passphrase of the working file in the start-up benchmark with a passphrase: the benchmark
// keys the file with it, and the start-up probe types it into the question.
inline constexpr char kBenchPassphrase[] = "春眠不觉晓 bench 42";
