/*
 * Builds a new screen component for each view index and hands its ownership to the caller. The
 * index picks the view and the family flag picks between its two versions; views 0, 4 and 5 ignore
 * the flag because both families share one class there.
 */
#include "app/ViewFactory.h"

#include "screens/CorvaneUpdateComponent.h"
#include "screens/IdleComponent.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRImpulseManager.h"
#include "screens/kr/KRPresetManager.h"
#include "screens/store/KRVendoryComponent.h"
#include "screens/SetupComponent.h"
#include "screens/vanta/VantaArcadeComponent.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "screens/vanta/VantaPresetManager.h"
#include "screens/store/VantaVendoryComponent.h"

std::unique_ptr<juce::Component> createViewScreen (bool vantaFamily, int index)
{
    // Each case ends in a return, so none falls into the next. Where the families differ, the
    // Vanta test comes first and the line below it serves the KR-404 family: index 2 gives
    // VantaImpulseManager for true, KRImpulseManager for false.
    switch (index)
    {
        case 0: return std::make_unique<IdleComponent> (juce::String());
        case 1: if (vantaFamily) return std::make_unique<VantaComponent>();
                return std::make_unique<KRComponent>();
        case 2: if (vantaFamily) return std::make_unique<VantaImpulseManager>();
                return std::make_unique<KRImpulseManager>();
        case 3: if (vantaFamily) return std::make_unique<VantaPresetManager>();
                return std::make_unique<KRPresetManager>();
        case 4: return std::make_unique<SetupComponent>();
        case 5: return std::make_unique<CorvaneUpdateComponent>();
        case 6: if (vantaFamily) return std::make_unique<VantaArcadeComponent>();
                return nullptr;
        case 7: if (vantaFamily) return std::make_unique<VantaVendoryComponent>();
                return std::make_unique<KRVendoryComponent>();
        default: return nullptr;
    }
}
