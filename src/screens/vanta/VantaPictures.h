/*
 * Constant tables that give a display name and a picture resource name for the same index, so
 * entries must keep the same order in both tables of a pair. Item id 5 is index 4, which reads "PP
 * 6L6" and "poweramp_2_6l6_png".
 */
#pragma once

/** Names and pictures of the Vanta family's power amp models, rooms and microphones,
    by item id - 1 (by kind for the microphones). */
namespace VantaPictures
{
    /* These counts size the tables: an entry too many does not compile, while one too few leaves a
       null pointer at the end. */
    inline constexpr int numPowerAmpModels = 8;
    inline constexpr int numRooms = 8;

    inline constexpr const char* powerAmpNames[numPowerAmpModels] = {
        "SE 6L6", "SE EL34", "SE EL84", "SE KT88", "PP 6L6", "PP EL34", "PP EL84", "PP KT88"
    };
    inline constexpr const char* powerAmpPictures[numPowerAmpModels] = {
        "poweramp_6l6_png", "poweramp_el34_png", "poweramp_el84_png", "poweramp_kt88_png",
        "poweramp_2_6l6_png", "poweramp_2_el34_png", "poweramp_2_el84_png", "poweramp_2_kt88_png"
    };
    inline constexpr const char* roomNames[numRooms] = {
        "Studio A", "Studio B", "Basement", "Loft", "Hall A", "Hall B", "Crypt", "Cathedral"
    };
    inline constexpr const char* roomPictures[numRooms] = {
        "studio_a_simu_png", "studio_b_simu_png", "basement_simu_png", "loft_simu_png",
        "hall_a_simu_png", "hall_b_simu_png", "crypt_simu_png", "cathedral_simu_png"
    };
    /* Indexed by the kind itself, 0 to 3, with no 1 taken off. */
    inline constexpr const char* micPictures[4] = { "mic_cond1_png", "mic_dyn1_png", "mic_ribb1_png", "mic_def2_png" };
}
