#include "resources/ResourceCache.h"
#include "app/Application.h"
#include "resources/RecordFile.h"

bool CResourceCache::get(const std::string& name, const unsigned char*& bytes, int& size)
{
    std::unique_ptr<CCachedFile>& entry = files[name];
    if (!entry)
        entry = std::make_unique<CCachedFile>();
    if (!entry->bytes)
        readFile(name, *entry);
    bytes = entry->bytes.get();
    size = entry->size;
    return true;
}

bool CResourceCache::release(const std::string& name)
{
    std::unique_ptr<CCachedFile>& entry = files[name];
    if (!entry)
        return false;
    entry->bytes.reset();
    entry->size = 0;
    return true;
}

// Game files are only ever read: a missing file is not created. A file
// that cannot be read in full counts as empty rather than handing out a
// partly filled block.
void CResourceCache::readFile(const std::string& name, CCachedFile& entry)
{
    CRecordFile file(gBaseDir + "res/" + name, 0, RECORD_READ_ONLY);
    int size = file.size();
    entry.bytes.reset(new unsigned char[size_t(size)]);
    entry.size = 0;
    if (size > 0 && file.readAt(0, entry.bytes.get(), size)) {
        scrambler.descramble(entry.bytes.get(), size_t(size));
        entry.size = size;
    }
}
