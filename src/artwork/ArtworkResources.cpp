/*
 * Ties the embedded pictures to the program in two ways: fixed tables pair picture data with its
 * byte size for lookup by index, and a static initialiser registers the whole resource list at
 * start-up.
 */
#include "resources/EmbeddedResources.h"

// The pictures and typefaces, written at build time into this library.
extern const EmbeddedResourceEntry artworkResources[];
// Goes with the array at registration, as the declaration above carries no length.
extern const int artworkResourcesCount;

using namespace embeddedResourceData;

// Entries 6 and 7 share one picture, so both indexes stay valid.
const ImageResourceRef micImages[8] = {
    { mic_cond1_png, mic_cond1_pngSize }, { mic_cond2_png, mic_cond2_pngSize },
    { mic_dyn1_png, mic_dyn1_pngSize },   { mic_dyn2_png, mic_dyn2_pngSize },
    { mic_ribb1_png, mic_ribb1_pngSize }, { mic_ribb2_png, mic_ribb2_pngSize },
    { mic_def2_png, mic_def2_pngSize },   { mic_def2_png, mic_def2_pngSize },
};

// Entries 1 and 3 share the dyn_2 picture.
const ImageResourceRef micTypeImages[4] = {
    { cond_png, cond_pngSize }, { dyn_2_png, dyn_2_pngSize }, { rib_png, rib_pngSize }, { dyn_2_png, dyn_2_pngSize },
};

// The second four repeat the order of the first with the poweramp_2 pictures, so adding 4 switches
// sets: 1 is el34, 5 is 2_el34.
const ImageResourceRef powerAmpImages[8] = {
    { poweramp_6l6_png, poweramp_6l6_pngSize },     { poweramp_el34_png, poweramp_el34_pngSize },
    { poweramp_el84_png, poweramp_el84_pngSize },   { poweramp_kt88_png, poweramp_kt88_pngSize },
    { poweramp_2_6l6_png, poweramp_2_6l6_pngSize }, { poweramp_2_el34_png, poweramp_2_el34_pngSize },
    { poweramp_2_el84_png, poweramp_2_el84_pngSize }, { poweramp_2_kt88_png, poweramp_2_kt88_pngSize },
};

// Same room order as roomImages, so one index fits both; reorder them together.
const ImageResourceRef roomPreviewImages[8] = {
    { studio_a_simu_png, studio_a_simu_pngSize }, { studio_b_simu_png, studio_b_simu_pngSize },
    { basement_simu_png, basement_simu_pngSize }, { loft_simu_png, loft_simu_pngSize },
    { hall_a_simu_png, hall_a_simu_pngSize },     { hall_b_simu_png, hall_b_simu_pngSize },
    { crypt_simu_png, crypt_simu_pngSize },       { cathedral_simu_png, cathedral_simu_pngSize },
};

const ImageResourceRef roomImages[8] = {
    { studio_a_png, studio_a_pngSize }, { studio_b_png, studio_b_pngSize },
    { basement_png, basement_pngSize }, { loft_png, loft_pngSize },
    { hall_a_png, hall_a_pngSize },     { hall_b_png, hall_b_pngSize },
    { crypt_png, crypt_pngSize },       { cathedral_png, cathedral_pngSize },
};

namespace
{
    /** Hands the artwork to the lookup while the program starts. This library is linked
        whole into every program that links the user interface, so this always runs. */
    const bool artworkRegistered = []
    {
        registerEmbeddedResources (artworkResources, artworkResourcesCount);
        // The value only gives the constant an initialiser, whose evaluation makes the call above.
        return true;
    }();
}
