/*
 * Loads a module in two steps, start and then handshake with the rig's host; unloading sends the
 * destroy request only if that handshake gave an algorithm.
 */
#include "rig/RigModule.h"

namespace sim {

RigModule::~RigModule()
{
    std::string ignored;
    Unload(&ignored);
}

TWAlgorithm* RigModule::Load(std::string* error)
{
    if (!m_loader.Load(error))
        return nullptr;
    TWAlgorithm* alg = m_loader.Handshake(&m_rig.Host(), error);
    m_loaded = alg != nullptr;
    return alg;
}

bool RigModule::Unload(std::string* error)
{
    bool ok = true;
    if (m_loaded)
        ok = m_loader.Destroy(error);
    m_loaded = false;
    m_loader.Unload();
    return ok;
}

} // namespace sim
