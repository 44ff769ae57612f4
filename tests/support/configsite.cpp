#include "configsite.h"

#include "configdatabase.h"
#include "sitefolder.h"

ConfigSite::ConfigSite()
{
    SiteFolder::masterDir();
    m_ready = ConfigDatabase::createBlank(ConfigDatabase::path(), &m_error);
}
