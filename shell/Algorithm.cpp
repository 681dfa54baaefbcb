// The algorithm base classes: construction, the host handshake, power and destruction.
#include "FlashAlg64.h"
#include "LM_Phapi.h"

#include "platform/ose.h"

TWAlgorithm::TWAlgorithm(DEVPARMS* parms, DEVPINS* pins)
    : TWAlgorithm(parms, pins, ALGO_TYPE_TW, PROG_API_TYPE_GENERIC)
{
}

TWAlgorithm::TWAlgorithm(DEVPARMS* parms, DEVPINS* pins, ALGO_TYPE_E type, PROG_API_TYPE_E apiType)
    : m_ProgAPI_p(nullptr), m_DevParms_p(parms), m_DevPins_p(pins), m_AlgoType(type), m_APIType(apiType)
{
    for (int i = 0; i < NUM_HOST_ADDR; ++i)
        m_HostAddr[i] = nullptr;
    ose::dbgprintf("TWAlgorithm Constructed\n");
}

void TWAlgorithm::ProgApiPtrSet(ProgAPI* api)
{
    m_ProgAPI_p = api;
    // Only a flash host offers the services the shared code needs.
    if (APITypeGet() == PROG_API_TYPE_FLASH)
        LM_Phapi::LMRegisterAPI(static_cast<FlashProgAPI*>(api));
}

void TWAlgorithm::Initialize()
{
    if (!m_ProgAPI_p)
        return;
    for (int i = 0; i < 6; i += 2) {
        m_HostAddr[i] = m_ProgAPI_p->IoAddr0Get();
        m_HostAddr[i + 1] = m_ProgAPI_p->GangSktAddrGet();
    }
    m_HostAddr[6] = m_ProgAPI_p->IoAddr2Get();
    m_HostAddr[7] = m_ProgAPI_p->IoAddr3Get();
    ose::dbgprintf("TWAlgorithm Initialized\n");
}

void TWAlgorithm::PowerUp()
{
    // Without a host or device parameters there is nothing to switch.
    if (!m_ProgAPI_p || !m_DevParms_p)
        return;
    m_ProgAPI_p->Supply1Set(m_DevParms_p->supply1, true);
    m_ProgAPI_p->Supply2Set(m_DevParms_p->supply2, true);
    m_ProgAPI_p->Supply3Set(m_DevParms_p->supply3, true);
}

void TWAlgorithm::PowerDown()
{
    if (!m_ProgAPI_p)
        return;
    m_ProgAPI_p->Supply1Set(0, true);
    m_ProgAPI_p->Supply2Set(0, true);
    m_ProgAPI_p->Supply3Set(0, true);
}

void TWAlgorithm::AlgorithmDestruct(TWAlgorithm* alg)
{
    if (!alg)
        return;
    switch (alg->AlgoTypeGet()) {
    case ALGO_TYPE_STDNAND:
    case ALGO_TYPE_8:
    case ALGO_TYPE_9: {
        FlashAlg64* obj = FlashAlg64::FromTWAlgorithm(alg);
        AlgImagePaging* paging = obj;
        if (alg->m_AlgoType & ALGO_TYPE_IN_POOL) {
            ose::dbgprintf("TWAlg Destruct: manual delete from LM_Phapi buffer\n");
            paging->~AlgImagePaging();
            LM_Phapi::AlignedBufFree(obj);
        } else {
            delete paging;
        }
        break;
    }
    case ALGO_TYPE_6:
        delete static_cast<AlgImagePaging*>(FlashAlg64::FromTWAlgorithm(alg));
        break;
    default:
        // Kinds 3 and 4 would be destroyed through a destructor slot that no algorithm
        // class of this module has; the others own nothing to destroy.
        break;
    }
}

FlashAlg::FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects)
    : FlashAlg(parms, pins, sects, ALGO_TYPE_FLASH, PROG_API_TYPE_FLASH)
{
}

FlashAlg::FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects, ALGO_TYPE_E type, PROG_API_TYPE_E apiType)
    : TWAlgorithm(parms, pins, type, apiType), m_FlashProgAPI_p(nullptr), m_DevSectors_p(sects)
{
}

void FlashAlg::ProgApiPtrSet(ProgAPI* api)
{
    TWAlgorithm::ProgApiPtrSet(api);
    m_FlashProgAPI_p = static_cast<FlashProgAPI*>(api);
}

void FlashAlg::NotSupported(u16 line, const char* file)
{
    if (m_FlashProgAPI_p)
        m_FlashProgAPI_p->ExceptionRaise(ERR_NOT_SUPPORTED, line, file, nullptr);
    LM_Phapi::ExceptionThrow(ERR_NOT_SUPPORTED, line, file, nullptr);
}
