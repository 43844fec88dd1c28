#include "app/player_image.h"

// Bounds of the bytes included by player_image.S.
extern "C" const unsigned char vexcap_player_image_begin[];
extern "C" const unsigned char vexcap_player_image_end[];

ByteView PlayerImageBytes() {
    return {vexcap_player_image_begin, std::size_t(vexcap_player_image_end - vexcap_player_image_begin)};
}
