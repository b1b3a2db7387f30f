/*
 * Holds the fixed positions of the store side for two screen families, and the lists each family
 * keeps between visits. Each layout is filled in once, on the first call of vanta() or kr(), and
 * is handed out by constant reference from then on; the list models multiply its numbers by the
 * screen's UI scale. The lists come from StoreFamilyLists::get, which returns the same changeable
 * object for a family at each call, so what one screen writes there the next one finds.
 */
#include "screens/store/StoreLayout.h"

namespace
{
    StoreLayout makeVanta()
    {
        StoreLayout l;
        l.krFamily = false;
        l.panel = { 659, 103 };
        l.pagePictureX = 658;
        l.story = { 673, 521 };
        l.starX = { 924, 952, 981, 1009, 1038 };
        l.starY = 892;
        l.pageArea = { 606, 96, 522, 828 };
        l.download = { 813, 404 };
        l.add = { 668, 473 };
        l.addPack = { 808, 348 };
        l.emptyCart = { 1752, 790 };
        l.checkOut = { 1752, 876 };
        l.discountHelp = { 1702, 746 };
        l.cartList = { 1121, 748, 410, 185 };
        l.categoryList = { 106, 748, 504, 185 };
        l.cabList = { 659, 421, 413, 512 };
        l.backToList = { 657, 96, 66, 40 };
        l.previousCab = { 660, 262, 41, 93 };
        l.nextCab = { 1031, 262, 41, 93 };
        l.previewTitle = { 724, 100, 281, 53 };
        l.studioName = { 724, 143, 281, 53 };
        l.previewDescription = { 701, 150, 324, 188 };
        l.cabDescription = { 673, 560, 401, 304 };
        l.cabPrice = { 999, 472, 76, 20 };
        l.cartDiscount = { 1544, 777, 193, 51 };
        l.cartTotal = { 1540, 858, 193, 100 };
        l.waitLabel = { 1125, 465, 521, 50 };
        l.cartRemoveXFew = 380;
        l.cartRemoveXMany = 355;
        // Left edges of the three counts, 40 apart to match countColumnWidth; a change of spacing
        // here needs the same change there.
        l.categoryColumns = { 360, 400, 440 };
        l.cartDiscountJustification = juce::Justification::centredRight;
        l.scrollBarsHide = true;
        return l;
    }

    StoreLayout makeKR()
    {
        StoreLayout l;
        l.krFamily = true;
        l.panel = { 603, 97 };
        l.pagePictureX = 603;
        l.story = { 603, 514 };
        l.starX = { 868, 896, 925, 953, 982 };
        l.starY = 886;
        // Covers the row of stars: it starts at the first star, and 1010 is the last star's 982
        // plus 28. makeVanta leaves these four at 0.
        l.hoverLeft = 868;
        l.hoverRight = 1010;
        l.hoverTop = 886;
        l.hoverBottom = 912;
        // The page's panel (list_bg / preview_bg at the panel's corner): the picture, the story
        // and the stars of the cabinet shown before are all repainted when the page changes.
        l.pageArea = { 603, 97, 414, 830 };
        // The page's buttons lie 55 to the left of makeVanta's, for example 813 to 758 here and
        // 668 to 613 for add.
        l.download = { 758, 404 };
        l.add = { 613, 473 };
        l.addPack = { 753, 348 };
        l.emptyCart = { 1690, 796 };
        l.checkOut = { 1690, 870 };
        l.discountHelp = { 1642, 712 };
        l.cartList = { 1060, 741, 411, 186 };
        l.categoryList = { 104, 741, 458, 186 };
        l.cabList = { 604, 416, 413, 512 };
        l.backToList = { 602, 96, 66, 40 };
        l.previousCab = { 605, 262, 41, 93 };
        l.nextCab = { 976, 262, 41, 93 };
        l.previewTitle = { 669, 100, 281, 53 };
        l.previewDescription = { 646, 150, 324, 188 };
        l.cabDescription = { 618, 560, 380, 280 };
        l.cabPrice = { 944, 470, 76, 20 };
        l.cartDiscount = { 1487, 743, 193, 51 };
        l.cartTotal = { 1487, 827, 193, 100 };
        l.waitLabel = { 1072, 465, 521, 50 };
        l.cartRemoveXFew = 356;
        l.cartRemoveXMany = 356;
        l.categoryColumns = { 315, 355, 395 };
        l.cartDiscountJustification = juce::Justification::centred;
        l.scrollBarsHide = false;
        return l;
    }
}

const StoreLayout& StoreLayout::vanta()
{
    static const StoreLayout layout = makeVanta();
    return layout;
}

const StoreLayout& StoreLayout::kr()
{
    static const StoreLayout layout = makeKR();
    return layout;
}

StoreFamilyLists& StoreFamilyLists::get (bool krFamily)
{
    // Both sets are made at the first call, whichever family asks.
    static StoreFamilyLists vantaLists, krLists;
    return krFamily ? krLists : vantaLists;
}
