#pragma once

#include "base/panels.h"
#include "grid/declaration.h"

namespace orv::console::pages {

// The sheets of "Configuration" and "Scan options": the scanning service's own settings.

GridDeclaration parameters();
GridDeclaration customActions();
GridDeclaration scannedFiles();
GridDeclaration scannedRegistryKeys();
GridDeclaration allowedAdministrators();
GridDeclaration allowedGuids();
GridDeclaration vendorSupport();
GridDeclaration itemWaitTime();
GridDeclaration doNotScan();
GridDeclaration scheduledScanning();

extern const QList<NoteLine> kParametersBand;
extern const QList<NoteLine> kDoNotScanBand;

} // namespace orv::console::pages
