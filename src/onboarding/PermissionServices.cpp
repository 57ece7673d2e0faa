/*
 * Builds the services the running application gives the permissions page: each function calls
 * SystemAudioTap or GlobalHotkey when it is invoked, and hints points at the shared
 * PermissionDropHelper.
 */
#include "onboarding/PermissionServices.h"

#include "onboarding/PermissionDropHelper.h"
#include "shell/GlobalHotkey.h"

PermissionServices PermissionServices::live()
{
    PermissionServices services;
    services.probeAudio = [] { return SystemAudioTap::probePermissionWithReason(); };
    services.inputMonitoringGranted = [] { return GlobalHotkey::inputMonitoringGranted(); };
    services.requestInputMonitoring = [] { return GlobalHotkey::requestInputMonitoring(); };
    services.reinstallHotkey = [] { GlobalHotkey::reinstall(); };
    services.comboDisplay = [] { return GlobalHotkey::comboDisplay(); };
    services.hints = &PermissionDropHelper::shared();
    return services;
}
