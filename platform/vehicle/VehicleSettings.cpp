/*
 * Keeps the vehicle settings in file-level variables, so all callers share one set of values for
 * the life of the program; setters store values unclamped, and Reset repeats the initial values.
 */
#include "vehicle/VehicleSettings.h"

namespace {
float g_gyro = 2.0f;
bool g_wheel = false;
bool g_accel = false;
}  // namespace

float VehicleSettings::gyroSensitivity() { return g_gyro; }
void VehicleSettings::SetGyroSensitivity(float s) { g_gyro = s; }
bool VehicleSettings::useSteeringWheel() { return g_wheel; }
void VehicleSettings::SetUseSteeringWheel(bool use) { g_wheel = use; }
bool VehicleSettings::useAccelerometer() { return g_accel; }
void VehicleSettings::SetUseAccelerometer(bool use) { g_accel = use; }
void VehicleSettings::Reset() {
    g_gyro = 2.0f;
    g_wheel = false;
    g_accel = false;
}
