// Lines of the 2D shapes: positions arrive in window space (x -1..1 left to
// right, y -1..1 bottom to top), which is clip space as it stands.
#version 330 core

layout(location = 0) in vec2 position;
layout(location = 1) in vec4 colour;

out vec4 line_colour;

void main()
{
    gl_Position = vec4(position, 0.0, 1.0);
    line_colour = colour;
}
