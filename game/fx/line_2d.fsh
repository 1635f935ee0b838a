// Lines of the 2D shapes: the vertex colour as it is.
#version 330 core

in vec4 line_colour;

out vec4 fragment_colour;

void main()
{
    fragment_colour = line_colour;
}
