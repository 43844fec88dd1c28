// marker_count FILE EXPECTED: fails unless the recording marker occurs EXPECTED times in FILE.
// The build runs it on the stripped player: a player holding the marker more than once would
// split every recording in the wrong place.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "recording_format/recording_layout.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE EXPECTED\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "marker_count: cannot read %s\n", argv[1]);
        return 2;
    }
    const ByteBlock bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t found = CountOccurrences(bytes, RecordingMarker());
    const std::size_t expected = std::strtoul(argv[2], nullptr, 10);
    if (found != expected) {
        std::fprintf(stderr, "marker_count: %s holds the recording marker %zu times, not %zu\n", argv[1],
                     found, expected);
        return 1;
    }
    return 0;
}
