// SystemFacts: the few facts about this program and the system it runs on that the services may
// send: the version strings of the build, the operating system's family and version, and the
// processor architecture. Nothing here identifies the user or the machine.
#pragma once

#include <QString>

namespace SystemFacts {

// The short version string of this build ("1.0.0").
QString shortVersion();
// The build version string ("41").
QString buildVersion();
// The build version read as a decimal integer, or 1 when it is not one.
int buildNumber();

// The running system's family: "Linux", "macOS", "Windows", or the kernel type's name.
QString osFamily();
// The family and the running system's version as major.minor.patch, the patch always present:
// "Linux 6.1.0" (the kernel), "macOS 14.2.0".
QString osVersion();
// The conventional name of the architecture this program was built for ("x86_64", "arm64").
QString architecture();

// The leading major.minor.patch of `version` ("6.1.0-13-amd64" → "6.1.0", "14.2" → "14.2.0").
QString threePartVersion(const QString& version);

}  // namespace SystemFacts
