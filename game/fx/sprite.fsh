// Sprites: the frame of the image times the sprite's tint, its alpha
// blended over what lies beneath.
#version 330 core

in vec2 image_coordinate;
flat in vec4 sample_limits;
flat in vec4 tint;

uniform sampler2D image;

out vec4 fragment_colour;

void main()
{
    fragment_colour = texture(image, clamp(image_coordinate, sample_limits.xy, sample_limits.zw)) * tint;
}
