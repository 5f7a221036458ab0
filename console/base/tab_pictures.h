#pragma once

#include <QIcon>

class QPainter;

namespace orv::console {

// The small picture on a tab of the main window, top-level or inner sheet: a drawing on 16
// units square, drawn at each screen's own pixels like the grids' state pictures.
using TabPicture = void (*)(QPainter& painter);

QIcon tabIcon(TabPicture picture);

// One picture per tab, named after what the tab shows: the pages, then the sheets within them.
namespace tabpictures {

void computers(QPainter& painter);
void reports(QPainter& painter);
void licenses(QPainter& painter);
void configuration(QPainter& painter);
void scanOptions(QPainter& painter);
void scripts(QPainter& painter);
void changeRecord(QPainter& painter);
void configurationFile(QPainter& painter);
void domains(QPainter& painter);

void allReports(QPainter& painter);
void dashboard(QPainter& painter);
void softwareReports(QPainter& painter);
void hardwareReports(QPainter& painter);
void serverReports(QPainter& painter);
void generalReports(QPainter& painter);
void softwareLicenses(QPainter& painter);
void osLicenses(QPainter& painter);
void parameters(QPainter& painter);
void customActions(QPainter& painter);
void scannedFiles(QPainter& painter);
void registryKeys(QPainter& painter);
void administrators(QPainter& painter);
void allowedSoftware(QPainter& painter);
void allowedGuids(QPainter& painter);
void vendorSupport(QPainter& painter);
void waitTime(QPainter& painter);
void doNotScan(QPainter& painter);
void schedule(QPainter& painter);
void activeScanning(QPainter& painter);
void domainCredentials(QPainter& painter);
void productKeys(QPainter& painter);
void domainScanning(QPainter& painter);
void ouFiltering(QPainter& painter);

} // namespace tabpictures
} // namespace orv::console
