// The interface of devices described by sector groups and 64-bit device parameters. The
// host reads both back; the algorithm itself does not.
#ifndef ALG64_H
#define ALG64_H

#include "DeviceRecords.h"

class Alg64 {
public:
    Alg64() : m_DevSectorGroups_p(nullptr), m_DevParms64_p(nullptr) {}
    Alg64(DEVSECTORGROUPS* groups, DEVPARMS_64* parms64) : m_DevSectorGroups_p(groups), m_DevParms64_p(parms64) {}

    virtual DEVSECTORGROUPS* GetDevSectorGroups() { return m_DevSectorGroups_p; }
    virtual DEVPARMS_64* GetDevParms64() { return m_DevParms64_p; }
    virtual ~Alg64() = default;

protected:
    DEVSECTORGROUPS* m_DevSectorGroups_p;
    DEVPARMS_64* m_DevParms64_p;
};

#endif
