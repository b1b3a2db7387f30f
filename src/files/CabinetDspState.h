#pragma once

/** The controller's workspace for impulses held as spectra. */
class CabinetDspState
{
public:
    CabinetDspState() = default;
};
