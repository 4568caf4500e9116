#pragma once

// The identity the journal copy's seeds are written for and its fuzz target reads them with.
inline constexpr char kFuzzJournalCopyIdentity[] = "host=zvq-db port=5432 dbname=zvq user=fuzz";
