#pragma once

#include <QString>

// A folder of the process's own for targets that read their input from a file: in TMPDIR
// when that is set, else in memory (/dev/shm) where the system has it, since a file
// replaced on disk at every input would set the pace of the fuzzing.
QString fuzzScratch();
