// Sprites: the image as it is, its alpha blended over what lies beneath.
#version 330 core

in vec2 image_coordinate;

uniform sampler2D image;

out vec4 fragment_colour;

void main()
{
    fragment_colour = texture(image, image_coordinate);
}
