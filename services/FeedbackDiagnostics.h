// FeedbackDiagnostics: the three system facts a user may attach to feedback: the program's
// version with its build, the running system's version and the processor architecture.
#pragma once

#include <QString>

struct FeedbackDiagnostics {
    QString appVersion;  // "1.0.0 (1)": short version, then the build in parentheses
    QString osVersion;   // "Linux 6.1.0", "macOS 14.2.0"
    QString arch;        // "x86_64"

    // The facts of the running program and system, computed afresh on each call.
    static FeedbackDiagnostics current();

    // "Gridwren 1.0.0 (1) · Linux 6.1.0 · x86_64", separated by space, middle dot, space.
    QString summaryLine() const;

    bool operator==(const FeedbackDiagnostics&) const = default;
};
