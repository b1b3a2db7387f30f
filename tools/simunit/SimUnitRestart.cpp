/*
 * Restarts the unit in link mode 1: disconnect, change the model, listen again.
 */
#include "SimUnitServer.h"

void SimUnitModel::restartInUpdateMode()
{
    incoming = {};
    settings.linkMode = 1;
}

bool SimUnitServer::restartInUpdateMode()
{
    vanish();
    withModel ([] (SimUnitModel& model) { model.restartInUpdateMode(); });
    return reappear();
}
