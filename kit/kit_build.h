// The build the runner was made in, written at each build by
// tools/kit_build_id.sh.
#pragma once

extern const wchar_t KIT_VERSION[];
// Room for the longest of BUILDINFO.txt's words for a commit.
const int COMMIT_SIZE = 128;
extern const wchar_t KIT_COMMIT[COMMIT_SIZE];
// In small hex letters, as Sha256Hex gives it.
extern const char CALCULATOR_SHA256[];
