/*
 * Checks whether a pass may start and, when it may, lets the session try again the keys that were
 * marked spent.
 */
#include "AppContext.h"

#include "service/ServiceSession.h"

bool AppContext::passMayStart(QWidget* asking) const
{
    if (storeReady && !storeReady(asking))
        return false;
    if (session)
        session->keys().forgetSpent();
    return true;
}
