#pragma once

#include <QString>

// A folder of the process's own for targets that read their input from a file. It lies
// in memory (/dev/shm) where the system has it: a file replaced on disk at every input
// would set the pace of the fuzzing.
QString fuzzScratch();
