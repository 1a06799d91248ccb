// A source of external data for an HTTP session, given by the host to
// IHttpSessionFactory::CreateSessionWithExternalDataSource.
#pragma once

#include "oru/interfaces/iobject.h"

struct IHttpExternalDataSource : oru::IObject {
protected:
    ~IHttpExternalDataSource() = default;
};
