#include "device/UserStore.h"

#include "device/FileNames.h"
#include "device/Folders.h"

namespace
{
    std::unique_ptr<UserStore>& storeInstance()
    {
        static std::unique_ptr<UserStore> instance;
        return instance;
    }
}

UserStore* UserStore::getInstance()
{
    auto& instance = storeInstance();

    if (instance == nullptr)
        instance.reset (new UserStore());

    return instance.get();
}

void UserStore::deleteInstance()
{
    storeInstance().reset();
}

juce::File UserStore::getStoreFile() const
{
    return getProgramFolder().getChildFile (FileNames::userStoreFileName);
}

bool UserStore::accountFileExists() const
{
    return getStoreFile().existsAsFile();
}
