// The unit's own rows moved and erased in the three managers that hold them (both families'
// memory managers, the Vanta preset manager), by the mouse in the real window
// against a simulated unit, at every scale: each confirmed operation reaches the unit, and
// the next one acts on the list as the unit then holds it.
#include "support/RealWindowFixture.h"

#include "app/ShellState.h"
#include "device/FileNames.h"
#include "screens/kr/KRComponent.h"
#include "screens/kr/KRImpulseManager.h"
#include "screens/vanta/VantaComponent.h"
#include "screens/vanta/VantaImpulseManager.h"
#include "screens/vanta/VantaPresetManager.h"
#include "ui/CorvaneAlertWindow.h"
#include "usb/ReportCodec.h"

namespace
{
    using Model = SimUnitModel::Model;

    /** One manager: how it is reached, its list of the unit's rows and the requests its
        moves and erases send (the first byte; the second is the slot a request starts from). */
    struct ManagerCase
    {
        const char* name;
        Model model;
        const char* menuItem;
        std::function<CorvaneListBox* (juce::Component*)> unitList;
        std::function<juce::Component* (juce::Component*)> trash;
        uint8_t moveRequest;
        uint8_t eraseRequest;
    };

    void PrintTo (const ManagerCase& c, std::ostream* out) { *out << c.name; }

    template <typename Screen>
    CorvaneListBox* listOf (juce::Component* screen)
    {
        if (auto* s = dynamic_cast<Screen*> (screen))
        {
            if constexpr (std::is_same_v<Screen, KRImpulseManager>)
                return &s->mUnitList;
            else
                return &s->mDeviceList;
        }

        return nullptr;
    }

    template <typename Screen>
    juce::Component* trashOf (juce::Component* screen)
    {
        auto* s = dynamic_cast<Screen*> (screen);
        return s != nullptr ? &s->mTrashImage : nullptr;
    }

    template <typename Screen>
    bool queueIsEmpty (juce::Component* screen)
    {
        auto* s = dynamic_cast<Screen*> (screen);
        return s != nullptr && s->mQueue.isEmpty();
    }

    class ManagerOperationRoad : public RealWindowFixture,
                                 public ::testing::WithParamInterface<ManagerCase>
    {
    protected:
        void SetUp() override
        {
            RealWindowFixture::SetUp();
            writeReturningUserSettings();
        }

        /** The requests of that kind the unit has received, each as its bytes after the code. */
        static std::vector<std::vector<int>> requests (SimUnitServer& unit, uint8_t code)
        {
            std::vector<std::vector<int>> found;

            for (const auto& r : unit.receivedReports())
                if (ReportCodec::messageType (r) == ReportCodec::Type::command && r[2] == code)
                    found.push_back ({ r[3], r[4], r[5] });

            return found;
        }

        /** The list, once the screen is idle, its wait picture gone and the list usable. */
        CorvaneListBox* idleList()
        {
            const auto& c = GetParam();
            CorvaneListBox* list = nullptr;

            waitFor ([&]
            {
                list = c.unitList (screen());
                const bool idle = c.model == Model::kr404 ? queueIsEmpty<KRImpulseManager> (screen())
                                : std::string (c.menuItem) == "Memory manager" ? queueIsEmpty<VantaImpulseManager> (screen())
                                                                               : queueIsEmpty<VantaPresetManager> (screen());
                const bool waitPictureGone = ShellState::overlay == nullptr || ! ShellState::overlay->isVisible();
                return list != nullptr && idle && waitPictureGone && list->isEnabled() && list->mRows.size() > 6;
            }, 15000);

            return list;
        }
    };
}

TEST_P (ManagerOperationRoad, MovesAndErasesReachTheUnitEachOnTheListAsItIs)
{
    const auto& c = GetParam();
    auto& unit = addUnit (c.model, [] (SimUnitModel::Settings& s) { s.usedCabinets = 12; });

    if (c.model != Model::kr404)
        unit.withModel ([] (SimUnitModel& m) { m.fillFactoryCabinets (0, -1); });

    startProgram();
    ASSERT_TRUE (waitForLinkedScreen()) << idleText();
    ASSERT_TRUE (waitFor ([this] { return dynamic_cast<KRComponent*> (screen()) != nullptr
                                       || dynamic_cast<VantaComponent*> (screen()) != nullptr; }, 15000));
    ASSERT_TRUE (chooseMenuItem ("Managers", c.menuItem));

    for (const auto* size : { "S", "M", "XL" })
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (setScale (size));
        auto* list = idleList();
        ASSERT_NE (list, nullptr);
        unit.clearLog();

        // A move in one sweep of a quick hand: pressed on the first row, moved on past the
        // third, and let go in the gap at the top of the sixth before the drag was heard there.
        mouse().press (MouseDriver::rowBody (*list, 0));
        ASSERT_TRUE (waitFor ([&] { return list->isRowSelected (0); })) << "the press did not pick the row";
        mouse().moveTo (MouseDriver::rowBody (*list, 3));
        ASSERT_TRUE (waitFor ([this]
        {
            auto* container = dynamic_cast<juce::DragAndDropContainer*> (screen());
            return container != nullptr && container->isDragAndDropActive();
        })) << "no drag";
        mouse().drop (MouseDriver::rowTopEdge (*list, 5));
        EXPECT_TRUE (waitFor ([&] { return ! requests (unit, c.moveRequest).empty(); }, 10000)) << "the move sent nothing";

        if (auto sent = requests (unit, c.moveRequest); ! sent.empty())
        {
            EXPECT_EQ (sent.front()[0], 0);
        }

        // A row dragged onto the trash, and Yes: the erase goes, and the list then shows the
        // unit's rows.
        list = idleList();
        ASSERT_NE (list, nullptr);
        unit.clearLog();
        const auto erasedName = list->mRows[2].name;
        auto* trash = c.trash (screen());
        ASSERT_NE (trash, nullptr);

        UserScript user;
        user.waitUntil ("the question", [] { return dynamic_cast<CorvaneAlertWindow*> (topModalWindow()) != nullptr; })
            .then ("Yes", [] { clickButton (*topModalWindow(), "Yes"); });
        user.start (20000);
        mouse().drag (MouseDriver::rowBody (*list, 2), MouseDriver::on (*trash, trash->getLocalBounds().getCentre()));
        ASSERT_TRUE (user.finish()) << "waiting for " << user.getWaitingFor();

        EXPECT_TRUE (waitFor ([&] { return ! requests (unit, c.eraseRequest).empty(); }, 10000)) << "the erase never went";

        if (auto sent = requests (unit, c.eraseRequest); ! sent.empty())
        {
            EXPECT_EQ (sent.front()[0], 2);
        }

        list = idleList();
        ASSERT_NE (list, nullptr);

        if (c.eraseRequest == ReportCodec::Command::cabinetErase)
        {
            EXPECT_NE (list->mRows[2].name, erasedName);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Managers, ManagerOperationRoad,
    ::testing::Values (ManagerCase { "KRMemoryManager", Model::kr404, "Memory manager", &listOf<KRImpulseManager>, &trashOf<KRImpulseManager>,
                                     ReportCodec::Command::cabinetMove, ReportCodec::Command::cabinetErase },
                       ManagerCase { "VantaMemoryManager", Model::vanta, "Memory manager", &listOf<VantaImpulseManager>, &trashOf<VantaImpulseManager>,
                                     ReportCodec::Command::cabinetMove, ReportCodec::Command::cabinetErase },
                       ManagerCase { "VantaPresetManager", Model::vanta, "Preset manager", &listOf<VantaPresetManager>, &trashOf<VantaPresetManager>,
                                     ReportCodec::Command::presetMove, ReportCodec::Command::presetErase }),
    [] (const ::testing::TestParamInfo<ManagerCase>& info) { return std::string (info.param.name); });
