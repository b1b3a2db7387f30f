/*
 * Copies items by hand, because the atomic state rules out the generated copy; a new field must be
 * added to both functions.
 */
#include "web/DownloadItem.h"

DownloadItem::DownloadItem (const DownloadItem& other)
    : kind (other.kind),
      url (other.url),
      file (other.file),
      name (other.name),
      version (other.version),
      description (other.description),
      size (other.size),
      sum1 (other.sum1),
      sum2 (other.sum2),
      state (other.state.load())
{
}

DownloadItem& DownloadItem::operator= (const DownloadItem& other)
{
    kind = other.kind;
    url = other.url;
    file = other.file;
    name = other.name;
    version = other.version;
    description = other.description;
    size = other.size;
    sum1 = other.sum1;
    sum2 = other.sum2;
    state = other.state.load();
    return *this;
}

DownloadItem DownloadItemArray::getItem (int index) const
{
    // A negative index turns into a huge unsigned number, -1 into 4294967295, so one comparison
    // covers both ends.
    return (unsigned int) index < (unsigned int) size() ? getReference (index) : DownloadItem();
}
