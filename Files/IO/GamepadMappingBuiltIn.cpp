// Mapping lines of common pads in the public mapping format, loaded first so
// that a file beside the game or the environment can override them.
#include "Files/IO/GamepadMappingBuiltIn.h"

const char* const GAMEPAD_BUILTIN_MAPPINGS =
    "# Linux\n"
    "030000005e0400008e02000014010000,Xbox 360 Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
    "dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,"
    "rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:b2,y:b3,platform:Linux,\n"
    "03000000341200007856000011010000,Quoxel Test Pad,a:b0,b:b1,x:b3,y:b2,back:b6,start:b7,guide:b8,"
    "leftshoulder:b4,rightshoulder:b5,leftstick:b9,rightstick:b10,leftx:a0,lefty:a1,lefttrigger:a2,rightx:a3,"
    "righty:a4,righttrigger:a5,dpup:-a7,dpdown:+a7,dpleft:-a6,dpright:+a6,platform:Linux,\n";
