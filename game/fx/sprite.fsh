// Sprites: the frame of the image times the sprite's tint, its alpha
// blended over what lies beneath. Samples stay half a texel inside the
// frame, so that filtering never reads the next frame of a sheet (for the
// whole image this is what clamping to its edges does anyway).
#version 330 core

in vec2 image_coordinate;
flat in vec4 frame;
in vec4 tint;

uniform sampler2D image;

out vec4 fragment_colour;

void main()
{
    vec2 half_texel = 0.5 / vec2(textureSize(image, 0));
    vec2 low = frame.xy + half_texel;
    vec2 high = max(frame.zw - half_texel, low); // a frame under a texel: its first texel's middle
    vec2 inside = clamp(image_coordinate, low, high);
    fragment_colour = texture(image, inside) * tint;
}
