// Sprites, many at a time: four vertices per sprite, already turned, sized
// and placed in window space (x and y from -1 to 1 across the window), each
// with its place in the image, the texture rectangle of the sprite's frame
// and its tint. spritePosition and spriteSize move and scale the whole pass
// (the plugin sets (0, 0) and (1, 1)).
#version 330 core

layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 texture_coordinate;
layout(location = 4) in vec4 spriteFrame;
layout(location = 5) in vec4 spriteTint;

uniform vec2 spritePosition;
uniform vec2 spriteSize;
uniform sampler2D image;

out vec2 image_coordinate;
// Where samples may fall: half a texel inside the frame, so that filtering
// never reads the next frame of a sheet (for the whole image this is what
// clamping to its edges does anyway).
flat out vec4 sample_limits;
flat out vec4 tint;

void main()
{
    gl_Position = vec4(spritePosition + corner * spriteSize, 0.0, 1.0);
    image_coordinate = texture_coordinate;
    vec2 half_texel = 0.5 / vec2(textureSize(image, 0));
    vec2 low = spriteFrame.xy + half_texel;
    // A frame under a texel wide: its first texel's middle.
    sample_limits = vec4(low, max(spriteFrame.zw - half_texel, low));
    tint = spriteTint;
}
