#ifndef SYS_SDL_CONTROLLERS_H
#define SYS_SDL_CONTROLLERS_H

// Game controllers through SDL3: one device at a time, a gamepad when SDL
// knows one, else a plain joystick. Buttons, the d-pad and hats become the
// keys JOY1-JOY32 and AUX1-AUX16, delivered like keyboard keys; sticks and
// triggers become six axis values in -127..127 that the user-command
// generator polls (under critical section 1, possibly from the async thread).

union SDL_Event;

constexpr int JOYSTICK_AXIS_COUNT = 6;
constexpr int JOYSTICK_BUTTON_COUNT = 48;
constexpr int GAMEPAD_BUTTON_COUNT = 26;
constexpr int AXIS_MAX = 127;

// A stick's raw SDL value in -127..127 with the dead zone applied.
int Sys_NormaliseStick(int raw, float deadZone);
// A trigger's raw SDL value in 0..127 with the dead zone applied.
int Sys_NormaliseTrigger(int raw, float deadZone);
// The normalised value at which a trigger counts as pressed.
int Sys_TriggerPressLevel(float threshold);
// Engine key of joystick button 0-47, 0 above.
int Sys_JoystickButtonKey(int button);
// Engine key of SDL gamepad button 0-25, 0 otherwise.
int Sys_GamepadButtonKey(int button);

void Sys_StartControllers();
void Sys_StopControllers();
void Sys_OpenFirstController();
bool Sys_OpenGamepad(unsigned int id);
bool Sys_OpenJoystick(unsigned int id);
void Sys_CloseGamepad();
void Sys_CloseJoystick();
void Sys_ReadGamepadAxes();
void Sys_ReadJoystickAxes();
// Joystick and gamepad events from the pump; others are ignored.
void Sys_HandleControllerEvent(const SDL_Event& event);
// Starts or stops the layer when "in_joystick" changed; the pump calls it first.
void Sys_ApplyJoystickCVarChange();
void Sys_ClearJoystickCVarModified();
// The start-up report line.
void Sys_ReportControllers();
bool Sys_ControllerOpen();

int Sys_PollJoystickAxes();
bool Sys_GetJoystickAxisSample(int n, int& axis, int& value);
// Sets the axis poll count to 0; the caller holds critical section 1.
void Sys_ClearJoystickAxisPoll();

#endif
